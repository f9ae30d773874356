#pragma once

#include <QString>
#include <cstdint>

namespace qvsearch {

// Object-lifetime hooks every component class calls on creation and destruction with its
// identity text ("QVSearchEngine9.StateQuery"). They keep the live-object count that the class
// factory's unload query answers from.
void LeakTrackAdd(const QString& identity);
void LeakTrackRemove(const QString& identity);
int64_t LiveObjectCount();

}  // namespace qvsearch
