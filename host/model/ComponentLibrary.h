#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "qvsearch/ClassFactory.h"
#include "qvsearch/IQVUnknown.h"

namespace qvsearch::host {

// The component library (libQVSearchEngine9.so), loaded at run time. Objects are created by their
// full class name ("QVSearchEngine9.CollectionSearchEngine") through the library's class factory.
//
// Every object the library created must be gone before this object is destroyed: their code and
// their deleters live in the library. The library stays mapped until the process ends, whatever
// CanUnloadNow (the library's DllCanUnloadNow) says: the notebooks of one process, on one thread
// or several, share one ComponentLibrary of a file (Load), and a notebook opening while the last
// one closes would otherwise race an unload; QLibrary::unload() unmaps the file under every other
// QLibrary of it (checked with Qt 6.4: two QLibrary objects of one file, both loaded, one
// unload, and the file is gone). The unload query speaks only of component objects, not of
// notebooks that hold none at that moment.
class ComponentLibrary {
public:
    // The library file next to the running executable, or in lib/ beside its bin/ (installed).
    static QString DefaultPath();

    // Loads the library at path (DefaultPath() when empty) and resolves its entry points. Raises
    // Error when the file cannot be loaded or lacks an entry point.
    static std::shared_ptr<ComponentLibrary> Load(const QString& path = QString());

    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;
    ~ComponentLibrary();

    // The absolute path of the loaded file.
    QString FilePath() const;

    // A new object of the class fullName. Raises Error for a name the library does not know.
    std::shared_ptr<IQVUnknown> CreateInstance(const QString& fullName) const;

    // A new object of the class fullName seen through interface T; raises Error when the class
    // does not implement T (interfaceName names T in that error).
    template <typename T>
    std::shared_ptr<T> Create(const QString& fullName, const char* interfaceName) const {
        std::shared_ptr<IQVUnknown> object = CreateInstance(fullName);
        std::shared_ptr<T> typed = QueryInterface<T>(object);
        if (!typed) ThrowLacksInterface(fullName, interfaceName);
        return typed;
    }

    QStringList ClassNames() const;
    // Component objects alive now (the library's leak hooks).
    int64_t LiveObjectCount() const;
    // True when no component object is alive and the library may be unloaded.
    bool CanUnloadNow() const;

private:
    using CanUnloadFn = int32_t (*)();

    explicit ComponentLibrary(const QString& path);
    [[noreturn]] static void ThrowLacksInterface(const QString& fullName,
                                                 const char* interfaceName);

    // Constant after construction.
    QLibrary mLibrary;
    const IQVClassFactory* mFactory = nullptr;
    CanUnloadFn mCanUnload = nullptr;
};

}  // namespace qvsearch::host
