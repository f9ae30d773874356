/*
 * Fills a checkable list with every collection type of the framework, checking those in the
 * field's domain, and reads back the checked types. Initialize gathers the domain's keys, then
 * inserts each framework type at the place SortedPosition finds among the texts already listed, so
 * the list stays sorted by name with case ignored. Each item carries "ct" plus its key as user
 * data, which NewCollectionTypes strips to look the type up again.
 */
#include "fields/frmCTypeDomain.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <set>

#include "fields/CTypeDomainField.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "util/WidgetApplication.h"
#include "util/WidgetFontObject.h"

namespace qvsearch {

namespace {

const QString kItemKeyPrefix = QStringLiteral("ct");

// n / 2 rounded to the nearest whole number, ties to even: 2 -> 1, 3 -> 2, 5 -> 2, 7 -> 4.
int HalfRoundedToEven(int n) {
    const int half = n / 2;
    if (n % 2 == 0) return half;
    return half % 2 == 0 ? half : half + 1;
}

int CompareNames(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive);
}

}  // namespace

std::unique_ptr<frmCTypeDomain> frmCTypeDomain::Create() {
    RequireWidgetApplication(QStringLiteral("frmCTypeDomain"));
    return std::unique_ptr<frmCTypeDomain>(new frmCTypeDomain());
}

frmCTypeDomain::frmCTypeDomain() : ConfirmDialog(QStringLiteral("frmCTypeDomain")) {
    mCollectionTypeList = new QListWidget(this);
    mCollectionTypeList->setObjectName(QStringLiteral("mCollectionTypeList"));
    mCollectionTypeList->setSelectionMode(QAbstractItemView::SingleSelection);
    SetWidgetFontForUserLanguage(*mCollectionTypeList, false, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mCollectionTypeList, 1);
    AddButtonRow(*layout);
}

frmCTypeDomain::~frmCTypeDomain() = default;

void frmCTypeDomain::Initialize(CTypeDomainField& field, std::shared_ptr<IQVFramework> framework) {
    mField = &field;
    mFramework = std::move(framework);
    if (!mFramework) throw Error::MissingObject();
    const std::shared_ptr<IQVFieldDef> definition = field.FieldDefPtr();
    if (!definition) throw Error::MissingObject();
    setWindowTitle(definition->Name());

    mCollectionTypeList->clear();
    std::set<int32_t> domainKeys;
    // Null entries of the domain are skipped; the set only answers whether a key is in the domain.
    for (const std::shared_ptr<IQVCollectionType>& type : field.Domain()) {
        if (type) domainKeys.insert(type->Key());
    }
    const std::shared_ptr<IQVCollectionTypes> types = mFramework->CollectionTypes();
    if (!types) throw Error::MissingObject(QStringLiteral("IQVFramework.CollectionTypes"));
    const int32_t count = types->Count();
    // The framework's collection is 1-based, so positions run from 1 to Count inclusive.
    for (int32_t position = 1; position <= count; ++position) {
        const std::shared_ptr<IQVCollectionType> type = types->Item(position);
        if (!type) throw Error::MissingObject(QStringLiteral("IQVCollectionTypes.Item"));
        InsertSorted(type->Name(), type->Key(), domainKeys.contains(type->Key()));
    }
    ClearConfirmed();
}

int frmCTypeDomain::SortedPosition(const std::vector<QString>& texts, const QString& name) {
    // Positions are 1-based: the item at position p is texts[p - 1].
    const auto text = [&](int position) { return texts.at(static_cast<size_t>(position - 1)); };
    // Trace for texts "a", "c", "e" and name "d": n 3 gives step 2 and "d" is below "e", so n
    // becomes 2; step 1 and "d" is not below "c", so lo becomes 2 and n 1; "d" is above "c", so 3
    // is returned and the item goes at row 2.
    int lo = 1;
    int n = static_cast<int>(texts.size());
    while (n >= 2) {
        const int half = HalfRoundedToEven(n);
        if (CompareNames(name, text(lo + half)) >= 0) {
            lo += half;
            n -= half;
        } else {
            n = half;
        }
    }
    // An empty list leaves n at 0 and returns 1; a name equal to the item it stops on is placed
    // before that item, since only a strictly greater name moves past it.
    if (n == 1 && CompareNames(name, text(lo)) > 0) ++lo;
    return lo;
}

void frmCTypeDomain::InsertSorted(const QString& name, int32_t key, bool checked) {
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(mCollectionTypeList->count()));
    for (int row = 0; row < mCollectionTypeList->count(); ++row) {
        texts.push_back(mCollectionTypeList->item(row)->text());
    }
    auto* item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, kItemKeyPrefix + QString::number(key));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // SortedPosition is 1-based and insertItem takes a 0-based row, hence the minus one.
    mCollectionTypeList->insertItem(SortedPosition(texts, name) - 1, item);
}

std::vector<std::shared_ptr<IQVCollectionType>> frmCTypeDomain::NewCollectionTypes() const {
    if (!mFramework) throw Error::MissingObject();
    const std::shared_ptr<IQVCollectionTypes> types = mFramework->CollectionTypes();
    if (!types) throw Error::MissingObject(QStringLiteral("IQVFramework.CollectionTypes"));
    std::vector<std::shared_ptr<IQVCollectionType>> chosen;
    for (int row = 0; row < mCollectionTypeList->count(); ++row) {
        const QListWidgetItem* item = mCollectionTypeList->item(row);
        if (item->checkState() != Qt::Checked) continue;
        // mid(2) drops the two characters of the "ct" prefix, leaving the key text for ItemByKey.
        chosen.push_back(types->ItemByKey(item->data(Qt::UserRole).toString().mid(2)));
    }
    return chosen;
}

}  // namespace qvsearch
