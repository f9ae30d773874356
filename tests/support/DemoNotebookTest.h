#pragma once

#include <cstdint>
#include <memory>

#include "host/gui/WindowUi.h"
#include "host/model/Notebook.h"
#include "support/DatabaseTest.h"

namespace qvsearch::test {

// A generated demo notebook on this test's database (every backend and kind), opened for its
// first user with a window user interface, as the windowed host opens it: section controls are
// HitListViews that read pageSize rows at a time.
class DemoNotebookTest : public DatabaseTest {
protected:
    // Fills the database with collections lab collections (a fixed seed) and opens it.
    std::unique_ptr<host::Notebook> OpenDemoNotebook(int32_t collections, int pageSize);
    // Another notebook on the same database, in a session of its own (named session, if given),
    // with ui as its user interface (a WindowUi of pageSize when none is given).
    std::unique_ptr<host::Notebook> OpenAgain(int pageSize,
                                              std::shared_ptr<host::WindowUi> ui = nullptr,
                                              const QString& session = QString()) const;
};

}  // namespace qvsearch::test
