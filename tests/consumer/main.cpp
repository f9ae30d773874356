// Creates a search engine by its class name through the library's class factory and sees it
// through the interfaces a host uses. Prints what it created; exits non-zero on any failure.
#include <cstdio>
#include <memory>

#include <QString>

#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"

int main() {
    using namespace qvsearch;
    const IQVClassFactory* factory = DllGetClassObject();
    if (!factory) {
        std::fprintf(stderr, "the library gave no class factory\n");
        return 1;
    }
    const QString name =
        QString::fromLatin1(kLibraryName) + QStringLiteral(".CollectionSearchEngine");
    const std::shared_ptr<IQVUnknown> object = factory->CreateInstance(name);
    const std::shared_ptr<IQVSearchEngine> engine = QueryInterface<IQVSearchEngine>(object);
    if (!engine || !QueryInterface<IQVObject>(engine) || QueryInterface<IQVField>(object)) {
        std::fprintf(stderr, "%s is not seen through the engine's interfaces\n", qPrintable(name));
        return 1;
    }
    try {
        factory->CreateInstance(QStringLiteral("QVSearchEngine9.NoSuchClass"));
        std::fprintf(stderr, "created a class the library does not have\n");
        return 1;
    } catch (const Error& error) {
        if (error.Number() != Error::kObjectError) {
            std::fprintf(stderr, "unexpected error %s\n", qPrintable(error.ToString()));
            return 1;
        }
    }
    std::printf("created %s\n", qPrintable(engine->TypeName()));
    return 0;
}
