/*
 * Loads the shared library that provides the components, once per absolute path while anything
 * holds it, and wraps its class factory. Load resolves the path and returns the loaded object if
 * one is still alive. Otherwise it loads the file, checks its two entry points and takes the
 * factory. CreateInstance, ClassNames and LiveObjectCount all go through that factory. Errors
 * carry the object-error kind and a source of the form "ComponentLibrary::" followed by the
 * procedure.
 */
#include "host/model/ComponentLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <map>
#include <mutex>

#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {
const QString kSource = QStringLiteral("ComponentLibrary");

Error LibraryError(const QString& procedure, const QString& description) {
    return {Error::kObjectError, kSource + QStringLiteral("::") + procedure, description};
}
}  // namespace

QString ComponentLibrary::DefaultPath() {
    // The file its SONAME names, of the binary interface this host was built for: beside the
    // program in a build tree; in the library folder beside the program's where it is installed.
    const QString file = QStringLiteral(QVSEARCH_LIBRARY_FILE);
    const QDir programs(QCoreApplication::applicationDirPath());
    const QString beside = programs.filePath(file);
    // A library beside the program is used first; otherwise the one in the configured library
    // folder relative to the program. When neither exists, the path beside the program is
    // returned, and loading it reports the failure.
    if (QFileInfo::exists(beside)) return beside;
    const QString installed =
        programs.filePath(QStringLiteral(QVSEARCH_BIN_TO_LIB) + QLatin1Char('/') + file);
    return QFileInfo::exists(installed) ? QDir::cleanPath(installed) : beside;
}

std::shared_ptr<ComponentLibrary> ComponentLibrary::Load(const QString& path) {
    // An empty path selects the default. A relative path is made absolute against the working
    // directory, so the map key is the same however the caller spelled it.
    const QString file = path.isEmpty() ? DefaultPath() : QFileInfo(path).absoluteFilePath();
    // One object per library in the program: every notebook open at a time, on any thread,
    // shares its class factory.
    static std::mutex mutex;
    // Weak pointers keep no library object alive: once the last holder lets go, the entry expires
    // and the next Load builds a new object.
    static std::map<QString, std::weak_ptr<ComponentLibrary>> loaded;
    const std::lock_guard<std::mutex> guard(mutex);
    // operator[] inserts an empty entry for a new path, and locking that entry gives null.
    if (const std::shared_ptr<ComponentLibrary> shared = loaded[file].lock()) return shared;
    std::shared_ptr<ComponentLibrary> library(new ComponentLibrary(file));
    if (!library->mLibrary.load()) {
        throw LibraryError(QStringLiteral("Load"),
                           QStringLiteral("the component library \"%1\" cannot be loaded: %2")
                               .arg(file, library->mLibrary.errorString()));
    }
    const auto getClassObject =
        reinterpret_cast<QVGetClassObjectFn>(library->mLibrary.resolve("DllGetClassObject"));
    library->mCanUnload =
        reinterpret_cast<CanUnloadFn>(library->mLibrary.resolve("DllCanUnloadNow"));
    if (!getClassObject || !library->mCanUnload) {
        throw LibraryError(QStringLiteral("Load"),
                           QStringLiteral("the component library \"%1\" lacks the entry points "
                                          "DllGetClassObject and DllCanUnloadNow")
                               .arg(file));
    }
    library->mFactory = getClassObject();
    if (!library->mFactory) {
        throw LibraryError(
            QStringLiteral("Load"),
            QStringLiteral("the component library \"%1\" gave no class factory").arg(file));
    }
    // The library is registered only after every check passes, so a failed load leaves no live
    // entry for a later call to reuse.
    loaded[file] = library;
    return library;
}

ComponentLibrary::ComponentLibrary(const QString& path) : mLibrary(path) {}

// Never unloads (see the class comment).
ComponentLibrary::~ComponentLibrary() = default;

QString ComponentLibrary::FilePath() const { return mLibrary.fileName(); }

std::shared_ptr<IQVUnknown> ComponentLibrary::CreateInstance(const QString& fullName) const {
    std::shared_ptr<IQVUnknown> object = mFactory->CreateInstance(fullName);
    if (!object) {
        throw LibraryError(
            QStringLiteral("CreateInstance"),
            QStringLiteral("the class \"%1\" is not known to the component library").arg(fullName));
    }
    return object;
}

void ComponentLibrary::ThrowLacksInterface(const QString& fullName, const char* interfaceName) {
    throw LibraryError(QStringLiteral("Create"),
                       QStringLiteral("the class \"%1\" does not implement %2")
                           .arg(fullName, QString::fromLatin1(interfaceName)));
}

QStringList ComponentLibrary::ClassNames() const { return mFactory->ClassNames(); }

int64_t ComponentLibrary::LiveObjectCount() const { return mFactory->LiveObjectCount(); }

// A zero from the library's DllCanUnloadNow means it can unload; any other value means it cannot.
bool ComponentLibrary::CanUnloadNow() const { return mCanUnload() == 0; }

}  // namespace qvsearch::host
