/*
 * Builds a read-only dialog from a CollectionDetails value: a form of the collection's own fields,
 * a group box for the section when the hit is a section, then a versions table and a sections
 * table, each with a labelled buddy, and a Close button. Helpers turn UTC dates into local time,
 * format transitions and annotations, and show "-" for empty form values. The dialog's width is
 * derived from the versions table's fitted column widths and bounded by multiples of the average
 * character width.
 */
#include "host/gui/HitDetailsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "host/model/HitList.h"

namespace qvsearch::host {

namespace {

QString LocalText(const QVariant& utc) {
    // A value that does not convert to a valid date gives an empty string, which the form shows as
    // "-" and a table cell shows as blank.
    const QDateTime date = HitList::UtcDateTime(utc);
    return date.isValid() ? date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

QString TransitionText(const CollectionDetails::Version& version) {
    if (version.transition.isEmpty()) return QString();
    // An empty fromState marks the first transition: transition "Submit" to "Open" with no
    // fromState reads "Submit: (start) → Open".
    const QString from = version.fromState.isEmpty() ? QStringLiteral("(start)") : version.fromState;
    return QStringLiteral("%1: %2 \u2192 %3").arg(version.transition, from, version.toState);
}

QString AnnotationText(const CollectionDetails::Version& version) {
    // An annotation that is present is shown as it is; a missing one is flagged only when the
    // version requires it, and is otherwise left blank.
    if (!version.annotation.isEmpty()) return version.annotation;
    return version.annotationRequired ? QStringLiteral("(missing, required)") : QString();
}

QLabel* Value(const QString& text, QWidget* parent) {
    // Empty values show as "-" so that a blank field reads as empty rather than as missing; the
    // text can be selected so it can be copied.
    auto* label = new QLabel(text.isEmpty() ? QStringLiteral("-") : text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QTableWidget* Table(const QStringList& headers, QWidget* parent) {
    // Starts with no rows; AddRow appends each one.
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Rows of one line, as in the hit list.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is fixed to the font's height plus 6 pixels, whatever its content.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

void AddRow(QTableWidget& table, const QStringList& cells) {
    const int row = table.rowCount();
    table.insertRow(row);
    // Cells are set in column order; a shorter list leaves the trailing columns without items.
    for (int column = 0; column < cells.size(); ++column) {
        table.setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

}  // namespace

HitDetailsDialog::HitDetailsDialog(const CollectionDetails& details, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("mHitDetails"));
    setWindowTitle(QStringLiteral("%1 - Details").arg(details.name));
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), Value(details.name, this));
    form->addRow(QStringLiteral("Key:"), Value(QString::number(details.key), this));
    form->addRow(QStringLiteral("Type:"), Value(details.type, this));
    form->addRow(QStringLiteral("Owner:"), Value(details.owner, this));
    // The creation date is taken as the date of the first version in details.versions; with no
    // versions it is empty and shows as "-".
    const QString created =
        details.versions.empty() ? QString() : LocalText(details.versions.front().date);
    form->addRow(QStringLiteral("Created:"), Value(created, this));
    form->addRow(QStringLiteral("Status now:"), Value(details.state, this));
    layout->addLayout(form);

    // Only a section hit carries a section; otherwise the group box is left out.
    if (details.section) {
        auto* box = new QGroupBox(QStringLiteral("The section found"), this);
        box->setObjectName(QStringLiteral("mSectionBox"));
        auto* sectionForm = new QFormLayout(box);
        sectionForm->addRow(QStringLiteral("Section:"), Value(details.section->name, box));
        sectionForm->addRow(QStringLiteral("Section type:"), Value(details.section->type, box));
        sectionForm->addRow(QStringLiteral("Position:"),
                            Value(QString::number(details.section->position), box));
        sectionForm->addRow(QStringLiteral("Key:"),
                            Value(QString::number(details.section->key), box));
        layout->addWidget(box);
    }

    // The "&" makes V the label's mnemonic, and the buddy set below passes focus to the table.
    auto* versionsLabel = new QLabel(QStringLiteral("&Versions (%1):").arg(details.versions.size()), this);
    layout->addWidget(versionsLabel);
    mVersions = Table({QStringLiteral("Date"), QStringLiteral("User"), QStringLiteral("Transition"),
                       QStringLiteral("Annotation"), QStringLiteral("Description")},
                      this);
    mVersions->setObjectName(QStringLiteral("mVersions"));
    for (const CollectionDetails::Version& version : details.versions) {
        const QString user = version.userName.isEmpty()
                                 ? version.user
                                 : QStringLiteral("%1 (%2)").arg(version.userName, version.user);
        AddRow(*mVersions, {LocalText(version.date), user, TransitionText(version),
                            AnnotationText(version), version.description});
    }
    // The columns are fitted before their widths are summed for the dialog's width further down.
    mVersions->resizeColumnsToContents();
    versionsLabel->setBuddy(mVersions);
    // With stretch 2 against the sections table's 1, the versions table takes two thirds of any
    // spare height.
    layout->addWidget(mVersions, 2);

    auto* sectionsLabel = new QLabel(QStringLiteral("&Sections (%1):").arg(details.sections.size()), this);
    layout->addWidget(sectionsLabel);
    QTableWidget* sections = Table(
        {QStringLiteral("Position"), QStringLiteral("Name"), QStringLiteral("Type")}, this);
    sections->setObjectName(QStringLiteral("mSections"));
    for (const CollectionDetails::Section& section : details.sections) {
        AddRow(*sections, {QString::number(section.position), section.name, section.type});
    }
    sections->resizeColumnsToContents();
    sectionsLabel->setBuddy(sections);
    layout->addWidget(sections, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so rejected is what closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const QFontMetrics metrics = fontMetrics();
    // Wide enough for the versions' columns side by side, as far as the screen allows.
    int wanted = 0;
    for (int column = 0; column < mVersions->columnCount(); ++column) {
        wanted += mVersions->columnWidth(column);
    }
    // Adds four average character widths of slack plus the layout's left and right margins.
    wanted += 4 * metrics.averageCharWidth() + layout->contentsMargins().left() +
              layout->contentsMargins().right();
    // With 7-pixel characters and 500 pixels of columns, 500 + 28 + 22 margins = 550, which is
    // raised to the minimum of 90 × 7 = 630; the width never goes above 160 characters. The height
    // is at least 34 lines.
    resize(std::clamp(wanted, 90 * metrics.averageCharWidth(), 160 * metrics.averageCharWidth()),
           std::max(sizeHint().height(), 34 * metrics.height()));
}

}  // namespace qvsearch::host
