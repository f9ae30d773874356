/*
 * Parses the stored configuration text into a document kept for this object's lifetime, and hands
 * out its root element only when parsing succeeded.
 */
#include "host/model/StoredConfiguration.h"

namespace qvsearch::host {

namespace {
constexpr int32_t kComponentReadsDatabase = 2;
}  // namespace

StoredConfiguration::StoredConfiguration(int32_t accessMode, const QString& text) {
    if (accessMode == kComponentReadsDatabase || text.isEmpty()) return;
    const QByteArray utf8 = text.toUtf8();
    mHandedOver = mDocument.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size())) &&
                  mDocument.document_element();
}

DataArg StoredConfiguration::Data() const {
    if (!mHandedOver) return DataArg();
    return DataArg(mDocument.document_element());
}

}  // namespace qvsearch::host
