/*
 * Turns a configuration object's save into one framework command: the object appends its save
 * command to an empty XML document, which runs only when it has a root element, and the object is
 * told of completion either way.
 */
#include "host/model/ConfigurationSaver.h"

#include <pugixml.hpp>

#include "qvsearch/Error.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVObject.h"

namespace qvsearch::host {

void ConfigurationSaver::SaveConfigurationObject(std::shared_ptr<IQVConfigurationObject> object,
                                                 const QString& progressText) {
    const QString source = QStringLiteral("ConfigurationSaver::SaveConfigurationObject");
    const std::shared_ptr<IQVFramework> framework = mFramework.lock();
    if (!object || !framework) throw Error::MissingObject(source);
    framework->Log(progressText);
    pugi::xml_document commands;
    object->AppendSaveCommand(commands);
    // A saved object appends nothing: there is nothing to write.
    if (commands.document_element()) framework->DoCommand(commands);
    object->SaveCompleted();
}

}  // namespace qvsearch::host
