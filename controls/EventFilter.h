#pragma once

#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

namespace qvsearch {

// An event filter that runs a function: true from the function stops the event. The editing
// controls parent their filters to an object of their own, so a filter ends with its control
// even when the control's window lives on in the host's window.
class EventFilter : public QObject {
public:
    using Function = std::function<bool(QObject* watched, QEvent* event)>;

    EventFilter(QObject* parent, Function function)
        : QObject(parent), mFunction(std::move(function)) {}

    bool eventFilter(QObject* watched, QEvent* event) override { return mFunction(watched, event); }

private:
    const Function mFunction;
};

}  // namespace qvsearch
