#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "qvsearch/Export.h"
#include "qvsearch/IQVFieldCtl.h"
#include "qvsearch/IQVUnknown.h"
#include "qvsearch/Types.h"

namespace qvsearch {

class IQVCollection;
class IQVFramework;
class IQVSearch;
class IQVSection;

/// @file
/// The results list: the component's results control and the host objects it shows the hits
/// through. Widgets: the thread of the host's QApplication only.

/// The host object under which search results are displayed: told when the user picks or opens a
/// hit in the list.
class QVSEARCH_EXPORT IQVObjectDisplay : public virtual IQVUnknown {
public:
    /// The selection of the list changed (SelectedCollection / SelectedSection tell which).
    virtual void SelectionChanged() = 0;
};

/// A host collection type that provides a collection: the target collection type of a search
/// provides the collection whose sections are the session's hits.
class QVSEARCH_EXPORT IQVCollectionProvider : public virtual IQVUnknown {
public:
    /// The collection whose sections are the session's hits (read from ELN_hit_lists).
    virtual std::shared_ptr<IQVCollection> ProvidedCollection() = 0;
};

/// The host's section control: a window that lists the sections of a host collection (for the
/// results list, the session's hits) and reports what the user selects.
class QVSEARCH_EXPORT IQVSectionCtl : public virtual IQVControl {
public:
    /// display: told of the list's two events (a selection, an opened row); site: none for the
    /// results list.
    virtual void Initialize(std::shared_ptr<IQVObjectDisplay> display,
                            std::shared_ptr<IQVFieldCtlSite> site,
                            std::shared_ptr<IQVFramework> framework) = 0;
    // The two display options: the column headers and the hits' own fields.
    /// Shows or hides the column headers.
    virtual void SetShowHeaders(bool on) = 0;
    /// Shows or hides the hits' own fields as columns.
    virtual void SetShowFields(bool on) = 0;
    /// Lists the sections of collection. firstRow: the 1-based row to show first; the two options
    /// say whether a row is selected at once and whether the list takes the focus.
    virtual void ShowSections(std::shared_ptr<IQVCollection> collection, int32_t firstRow,
                              bool selectFirst, bool takeFocus) = 0;
    /// The site the list's own controls use, if any.
    virtual std::shared_ptr<IQVFieldCtlSite> FieldCtlContainer() = 0;
    /// The collection of the selected row, or null.
    virtual std::shared_ptr<IQVCollection> SelectedCollection() = 0;
    /// The section of the selected row, or null (a collection hit has none).
    virtual std::shared_ptr<IQVSection> SelectedSection() = 0;
};

/// The results control of a search, as the host drives it.
///
/// It has no Terminate: it drops what it holds (and the host's section control it made) when
/// the host releases it; release it before terminating the framework.
class QVSEARCH_EXPORT IQVResultsCtl : public virtual IQVUnknown {
public:
    /// The control itself (ask it for IQVControl, IQVShowResults and the picker interfaces).
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    /// Keeps objectDisplay, framework and search for the control's life; first is kept and
    /// unused. The list appears at the first search (IQVShowResults).
    virtual void Initialize(std::shared_ptr<IQVUnknown> first,
                            std::shared_ptr<IQVObjectDisplay> objectDisplay,
                            std::shared_ptr<IQVFramework> framework,
                            std::shared_ptr<IQVSearch> search) = 0;
    /// Whether the hits it shows may be saved as a collection.
    virtual bool CanSave() = 0;
    /// The host's display mode; kept and otherwise unused.
    virtual void SetMode(int32_t mode) = 0;
    /// The site of the host's section control inside it, or null before the first search.
    virtual std::shared_ptr<IQVFieldCtlSite> FieldCtlContainer() = 0;
};

/// A control that lets the user pick a collection.
class QVSEARCH_EXPORT IQVCollectionPickerCtl : public virtual IQVUnknown {
public:
    /// The collection picked, or null.
    virtual std::shared_ptr<IQVCollection> SelectedCollection() = 0;
};

/// A control that lets the user pick a section.
class QVSEARCH_EXPORT IQVSectionPickerCtl : public virtual IQVUnknown {
public:
    /// The section picked, or null.
    virtual std::shared_ptr<IQVSection> SelectedSection() = 0;
};

/// What a search engine calls on the object of its results control after a search: the nodes
/// below "result/search" of the reply. The engines answer an empty `<search/>`: the hits are the
/// session's hit list in the database, which the control lists.
class QVSEARCH_EXPORT IQVShowResults : public virtual IQVUnknown {
public:
    /// Shows the session's hits: the control asks the engine's target collection type
    /// (IQVCollectionProvider) for the hits' collection and lists it in a section control it
    /// gets from IQVFramework::NewSectionCtl.
    virtual void ShowResults(const XmlNodeList& results) = 0;
};

}  // namespace qvsearch
