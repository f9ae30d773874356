/*
 * Builds the demo notebook's human-readable text from fixed catalogues of UTF-8 literals. Every
 * random choice uses the caller's DemoRandom, so the same seed gives the same names as long as
 * calls come in the same order. People starts with a fixed list of named users and then pairs
 * drawn first and last names. Each person's login comes from Login and gets a numeric suffix when
 * it is already taken. CollectionName and SectionName choose a catalogue by type name and fall
 * back to a default catalogue for names they do not recognise.
 */
#include "host/demo/DemoNames.h"

#include <array>
#include <set>

#include "host/demo/DemoRandom.h"

namespace qvsearch::host {

namespace {

// A fixed person as a pair of UTF-8 literals; converted with QString::fromUtf8 when used.
struct NamedPerson {
    const char* first;
    const char* last;
};

// Always the first users of a notebook, in this order, so examples and tests can name them.
constexpr std::array kFeaturedPeople{
    NamedPerson{"Ada", "Lovelace"},      NamedPerson{"Siobhán", "O'Brien"},
    NamedPerson{"Jürgen", "Müller"},     NamedPerson{"Zoë", "Ødegaard"},
    NamedPerson{"José", "Núñez"},        NamedPerson{"Łukasz", "Żółkiewski"},
    NamedPerson{"Ingrid", "Åström"},     NamedPerson{"François", "Lefèvre"},
    NamedPerson{"Björn", "Öberg"},       NamedPerson{"Chloé", "Dubois"},
    NamedPerson{"Seán", "D'Arcy"},       NamedPerson{"Mei", "Chen"},
    NamedPerson{"Rosalind", "Franklin"}, NamedPerson{"Dorothy", "Hodgkin"},
    NamedPerson{"Kwame", "Mensah"},      NamedPerson{"Ayşe", "Yılmaz"},
};

// First and last names are drawn independently for users after the sixteen featured people, so the
// same full name can come up twice; People keeps their logins apart with numeric suffixes.
constexpr std::array kFirstNames{
    "Anna",  "Ben",    "Clara", "David",  "Elena",  "Felix",  "Greta",   "Hannah",  "Igor",
    "Jana",  "Karl",   "Lena",  "Marco",  "Nina",   "Oskar",  "Paula",   "Quentin", "Rita",
    "Sven",  "Tomás",  "Ulla",  "Viktor", "Wiebke", "Xavier", "Yusuf",   "Zofia",   "Émile",
    "Søren", "Ángela", "Noël",  "Maël",   "Renée",  "Priya",  "Hiroshi", "Fatima",  "Liam",
};

// Combined freely with kFirstNames; several entries only differ from others by accents or
// apostrophes, which Login strips.
constexpr std::array kLastNames{
    "Schmidt",  "Schneider", "Fischer",    "Weber",   "Meyer",    "Wagner",    "Becker",
    "Schulz",   "Hoffmann",  "Koch",       "Richter", "Klein",    "Wolf",      "Schröder",
    "Neumann",  "Schwarz",   "Zimmermann", "Braun",   "Krüger",   "Hofmann",   "Hartmann",
    "Smith",    "Johnson",   "Williams",   "Brown",   "Jones",    "Garcia",    "Miller",
    "O'Connor", "O'Neill",   "D'Souza",    "García",  "Martínez", "Fernández", "Rossi",
    "Bianchi",  "Dupont",    "Lefebvre",   "Nowak",   "Kowalski", "Jensen",    "Nielsen",
    "Tanaka",   "Suzuki",    "Kim",        "Nguyen",  "Patel",    "Singh",     "Ødegård",
};

// Returned by GroupNames in this order, so a group's index in the returned list is its position
// here.
constexpr std::array kGroupNames{
    "Synthetic Chemistry", "Cell Biology", "Analytical Services",
    "Quality Assurance",   "Pharmacology", "Structural Biology",
};

// Topics of collection names. "#" is replaced by a number.
constexpr std::array kExperimentTopics{
    "Buffer optimisation for HEK293 transfection",
    "Temperature screen of lipase activity",
    "Knock-down of TP53 in A549 cells",
    "Crystallisation trial for lysozyme",
    "Stability of mAb-7 at 40 °C",
    "Solubility of QV-# in 5% DMSO",
    "Löslichkeit von Natriumchlorid bei 25 °C",
    "Größenausschlusschromatographie von BSA",
    "Ångström-scale film deposition",
    "Étude de stabilité du tampon phosphate",
    "Müller's \"quick\" plasmid prep",
    "plate_#_readout",
    "pH 7.4 vs. 8.0 – enzyme kinetics",
    "Growth curve of E. coli BL21 (DE3)",
    "Western blot of p-ERK after EGF stimulation",
    "100% methanol fixation test",
    "O'Brien's cloning strategy for pET-28a",
    "Señal de fluorescencia de GFP",
    "Zebrafish embryo imaging at 48 hpf",
    "qPCR of IL-6 after LPS challenge",
    "Cryo-EM grid preparation (\"thin ice\")",
    "Flow cytometry panel_v# optimisation",
};

// Topics for "Synthesis" collections; kExperimentTopics serves every type name that CollectionName
// does not match.
constexpr std::array kSynthesisTopics{
    "Synthesis of 4-nitrophenyl acetate",
    "Suzuki coupling of 2-bromopyridine",
    "Grignard reaction: PhMgBr + benzaldehyde",
    "Boc protection of L-valine",
    "Aldol condensation, 50 g scale-up",
    "Synthese von Acetylsalicylsäure",
    "Fmoc-SPPS of peptide QV_#",
    "Hydrogenation over 10% Pd/C",
    "Diels–Alder: cyclopentadiene + maleic anhydride",
    "Recrystallisation from 95% EtOH",
    "Wittig olefination of 'compound #'",
    "Sonogashira coupling – Cu-free conditions",
    "Préparation de l'ester méthylique",
    "Swern oxidation of geraniol",
};

// Topics for "Assay" collections.
constexpr std::array kAssayTopics{
    "IC50 of QV-# against EGFR",
    "ELISA: TNF-α in serum samples",
    "Cell viability (MTT), 72 h",
    "HPLC purity of batch #",
    "Kinase panel \"broad\" screen",
    "Cytotoxicity in HepG2 cells",
    "Endotoxin test (LAL) of lot #",
    "Dissolution test at 50 rpm, 80% release",
    "Bestimmung des Wassergehalts (Karl Fischer)",
    "hERG patch-clamp, 10 µM",
    "Microbial limit test_lot_#",
    "Thermal shift assay of Δ-mutant #",
};

// Topics for "Protocol" collections.
constexpr std::array kProtocolTopics{
    "SOP: Western blot",
    "Protocol: RNA extraction (TRIzol)",
    "Cleaning of the glovebox",
    "Handling of pyrophoric reagents",
    "Cell passage – HEK293",
    "Calibration of the pH meter",
    "Richtlinie für Abfallentsorgung",
    "autoclave_validation_#",
    "Preparation of 10% SDS-PAGE gels",
    "Use of the \"big\" centrifuge",
    "Mise en culture des cellules souches",
};

// Section names by section type; SectionName uses the text list for "Text" and for any type name
// it does not recognise.
constexpr std::array kTextSections{"Aim",        "Background", "Procedure",  "Observations",
                                   "Conclusion", "Notes",      "Discussion", "Safety notes"};
constexpr std::array kTableSections{"Materials", "Reagents", "Results table", "Plate layout",
                                    "Yields"};
constexpr std::array kImageSections{"Gel image", "Micrograph", "Photo of set-up", "Chromatogram"};
constexpr std::array kStructureSections{"Reaction scheme", "Product structure",
                                        "Starting materials"};
constexpr std::array kAttachmentSections{"Raw data", "Instrument export", "Spectra",
                                         "Signed report"};

// Texts for version annotations, drawn one at a time by Annotation.
constexpr std::array kAnnotations{
    "Corrected the sample volume after review.",
    "Rejected: negative controls missing.",
    "Reopened to add the 72 h time point.",
    "Updated yield (was 45%, now 54%).",
    "Typo in the reagent lot number fixed.",
    "Changed after approval at the request of QA.",
    "Retired: superseded by the new SOP.",
    "Ergänzung nach Rücksprache mit der Laborleitung.",
    "Re-analysed with the corrected standard curve.",
    "Signature added after the \"4-eyes\" check.",
};

// Name prefixes per type name; a type name not listed here keeps the "COL" prefix set in
// CollectionName.
constexpr std::array kTypeCodes{std::pair{"Experiment", "EXP"}, std::pair{"Synthesis", "SYN"},
                                std::pair{"Assay", "ASY"}, std::pair{"Protocol", "PRT"}};

// Makes exactly one Below draw bounded by the array size, so every entry can be chosen. Each
// PickText call advances the random stream by one draw.
template <typename Array>
QString PickText(const Array& items, DemoRandom& random) {
    return QString::fromUtf8(items[random.Below(static_cast<uint32_t>(items.size()))]);
}

}  // namespace

// For count at or below sixteen only the featured people are used and no random draws are made.
// Beyond that, each extra person takes two PickText draws, first name then last name. For count
// zero or below the result is empty.
std::vector<DemoPerson> DemoNames::People(int32_t count, DemoRandom& random) {
    std::vector<DemoPerson> people;
    std::set<QString> logins;
    for (int32_t i = 0; i < count; ++i) {
        DemoPerson person;
        // The first sixteen users are always the featured people in list order; this is where Ada
        // Lovelace becomes user index 0.
        if (i < static_cast<int32_t>(kFeaturedPeople.size())) {
            person.firstName = QString::fromUtf8(kFeaturedPeople[i].first);
            person.lastName = QString::fromUtf8(kFeaturedPeople[i].last);
        } else {
            person.firstName = PickText(kFirstNames, random);
            person.lastName = PickText(kLastNames, random);
        }
        // Logins are unique; a second Anna Schmidt becomes aschmidt2.
        const QString base = Login(person.firstName, person.lastName);
        QString login = base;
        // The suffix counts up from 2 until the login is free. With "aschmidt" and "aschmidt2"
        // already taken, the third Anna Schmidt gets "aschmidt3".
        for (int32_t n = 2; logins.count(login) != 0; ++n) {
            login = base + QString::number(n);
        }
        logins.insert(login);
        person.login = login;
        people.push_back(std::move(person));
    }
    return people;
}

QStringList DemoNames::GroupNames() {
    QStringList names;
    for (const char* name : kGroupNames) {
        names << QString::fromUtf8(name);
    }
    return names;
}

// Draws from random in a fixed order: one topic pick, one Between for the number and one Below(10)
// for the format. Case 3 makes one more Between draw.
QString DemoNames::CollectionName(const QString& typeName, int32_t serial, int32_t year,
                                  DemoRandom& random) {
    QString topic;
    QString code = QStringLiteral("COL");
    if (typeName == QLatin1String("Synthesis")) {
        topic = PickText(kSynthesisTopics, random);
    } else if (typeName == QLatin1String("Assay")) {
        topic = PickText(kAssayTopics, random);
    } else if (typeName == QLatin1String("Protocol")) {
        topic = PickText(kProtocolTopics, random);
    } else {
        topic = PickText(kExperimentTopics, random);
    }
    // Leaves code at "COL" unless the type name is listed in kTypeCodes.
    for (const auto& [type, typeCode] : kTypeCodes) {
        if (typeName == QLatin1String(type)) {
            code = QLatin1String(typeCode);
        }
    }
    // The Between call runs even when the topic has no "#". That draw is made on every call, so
    // later draws from the same stream do not depend on which topic was picked.
    topic.replace(QLatin1Char('#'), QString::number(random.Between(1, 999)));
    // Most lab notebooks number their pages; some people leave the number out.
    switch (random.Below(10)) {
        case 0:
        case 1:
        case 2:
            return topic;
        case 3:
            return topic + QStringLiteral(" (repeat %1)").arg(random.Between(2, 5));
        default:
            return QStringLiteral("%1-%2-%3 %4")
                .arg(code)
                .arg(year)
                .arg(serial, 5, 10, QLatin1Char('0'))
                .arg(topic);
    }
}

// The names here must match those tested in SectionName, or sections fall back to text names.
QStringList DemoNames::ContentSectionTypes() {
    return {QStringLiteral("Text"), QStringLiteral("Table"), QStringLiteral("Image"),
            QStringLiteral("Chemical Structure"), QStringLiteral("File Attachment")};
}

// Compares exact type names; "Text" and any unmatched name take a name from kTextSections.
QString DemoNames::SectionName(const QString& sectionType, DemoRandom& random) {
    if (sectionType == QLatin1String("Table")) return PickText(kTableSections, random);
    if (sectionType == QLatin1String("Image")) return PickText(kImageSections, random);
    if (sectionType == QLatin1String("Chemical Structure")) {
        return PickText(kStructureSections, random);
    }
    if (sectionType == QLatin1String("File Attachment")) {
        return PickText(kAttachmentSections, random);
    }
    return PickText(kTextSections, random);
}

// One draw from kAnnotations per call.
QString DemoNames::Annotation(DemoRandom& random) { return PickText(kAnnotations, random); }

// The section name is quoted verbatim; it is not escaped, so a name holding double quotes keeps
// them.
QString DemoNames::EditDescription(const QString& sectionName) {
    return QStringLiteral("Edited section \"%1\"").arg(sectionName);
}

// Keeps only the first ASCII letter of the first name, followed by the whole ASCII last name. "Zoë
// Ødegaard" gives "z" + "odegaard", and "Ayşe Yılmaz" gives "ayilmaz". If the first name has no
// ASCII letter, the login is the last name alone.
QString DemoNames::Login(const QString& firstName, const QString& lastName) {
    // Decompose accents and drop everything that is not an ASCII letter: "Żółkiewski" ->
    // "zolkiewski"; letters without a decomposition (ø, ł) map by hand.
    const auto ascii = [](const QString& text) {
        QString plain;
        // NFKD splits accented letters into a base letter plus combining marks. The base letter
        // passes the a–z test and the marks fall through every branch and are dropped.
        // Lower-casing before the test lets capitals through.
        for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
            const char16_t u = c.toLower().unicode();
            if (u >= u'a' && u <= u'z') {
                plain += QChar(u);
            } else if (u == u'ø') {
                plain += QLatin1Char('o');
            } else if (u == u'ł') {
                plain += QLatin1Char('l');
            } else if (u == u'ı') {
                plain += QLatin1Char('i');
            } else if (u == u'ß') {
                plain += QStringLiteral("ss");
            } else if (u == u'æ') {
                plain += QStringLiteral("ae");
            }
        }
        return plain;
    };
    // left(1) on an empty string gives an empty string, so a first name made only of unmapped
    // letters adds nothing.
    return ascii(firstName).left(1) + ascii(lastName);
}

}  // namespace qvsearch::host
