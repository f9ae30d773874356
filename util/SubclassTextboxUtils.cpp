#include "util/SubclassTextboxUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QObject>
#include <QThreadStorage>
#include <QWidget>
#include <memory>
#include <unordered_map>
#include <utility>

#include "qvsearch/Error.h"

namespace qvsearch {

namespace {

constexpr int32_t kDuplicateKey = 457;

// The hook of one box: an event filter that notes the composition the input method is showing
// in the box and, when the box loses the focus, commits it into the box. It runs before the
// box's own handling of the focus change (and before the filters installed earlier, such as the
// control's own lost-focus handling).
//
// The platform input method is asked to commit by Qt itself when the focus moves away from a
// widget that takes input-method events; that commit reaches the box as an input-method event
// and leaves nothing pending here. What the platform does not commit (an input method that
// discards the composition on a focus change, or none at all) is committed from the text noted.
class TextBoxHook : public QObject {
public:
    explicit TextBoxHook(QWidget* box) : mBox(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != mBox) return false;
        if (event->type() == QEvent::InputMethod) {
            mPending = static_cast<QInputMethodEvent*>(event)->preeditString();
        } else if (event->type() == QEvent::FocusOut) {
            CompleteComposition();
        }
        return false;
    }

private:
    void CompleteComposition() {
        if (mPending.isEmpty()) return;
        QInputMethodEvent commit;
        commit.setCommitString(std::exchange(mPending, QString()));
        QCoreApplication::sendEvent(mBox, &commit);
    }

    QWidget* const mBox;
    QString mPending;  // the preedit text shown in the box, not yet committed
};

struct HookedBox {
    std::unique_ptr<TextBoxHook> hook;
    QMetaObject::Connection onDestroyed;  // takes the box out of the map when it is destroyed
};

using HookMap = std::unordered_map<const QWidget*, HookedBox>;

// One map per thread, made on the thread's first hook and deleted when the thread ends.
HookMap& ThreadHooks() {
    static QThreadStorage<HookMap*> storage;
    if (!storage.hasLocalData()) storage.setLocalData(new HookMap());
    return *storage.localData();
}

}  // namespace

void SubclassTextBox(QWidget* box) {
    if (!box) throw Error::MissingObject(QStringLiteral("SubclassTextBox"));
    HookMap& hooks = ThreadHooks();
    if (hooks.contains(box)) {
        throw Error(kDuplicateKey, QStringLiteral("SubclassTextBox"),
                    QStringLiteral("This key is already associated with an element of this "
                                   "collection"));
    }
    HookedBox hooked{std::make_unique<TextBoxHook>(box), {}};
    box->installEventFilter(hooked.hook.get());
    hooked.onDestroyed =
        QObject::connect(box, &QObject::destroyed, [box] { ThreadHooks().erase(box); });
    hooks.emplace(box, std::move(hooked));
}

void UnsubclassTextBox(QWidget* box) {
    HookMap& hooks = ThreadHooks();
    const auto found = hooks.find(box);
    if (found == hooks.end()) return;
    box->removeEventFilter(found->second.hook.get());
    QObject::disconnect(found->second.onDestroyed);
    hooks.erase(found);
}

bool IsTextBoxSubclassed(const QWidget* box) { return ThreadHooks().contains(box); }

}  // namespace qvsearch
