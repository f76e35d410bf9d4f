#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasState.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <QWidget>

#include <optional>

namespace lumivast {

class EditButton;

// Who fills the home page hears of a click on its edit button.
class DiscoverableHomePageRootViewControllerDelegate
    : public platform::WeaklyReferenced<DiscoverableHomePageRootViewControllerDelegate> {
public:
    virtual ~DiscoverableHomePageRootViewControllerDelegate() = default;
    virtual void didClickEditButton() = 0;
};

// The home page's frame, grey 0.09: on top the place of the search field, in the middle the
// channel area (grey 0.13) with its edit button above it, below it the place of the discovery
// strip. Each place is an empty widget with a layout that its filler adds to; the search
// field's place keeps its height whether or not it is filled. The frame only
// colours the page, mirrors the shared edit mode on its button ("Done" while on, "Edit" while
// off), sets the discovery place's opacity after the shared state (1 for visible, 0 for
// hidden, its place in the layout kept) and tells its delegate of an edit click.
//
// The creator sets the edit mode, the state and the delegate before the page loads; the page
// reads the two properties once, in loadViewIfNeeded() (its first showing runs it). Main thread
// only.
class DiscoverableHomePageRootViewController : public QWidget,
                                               public Storyboardable<DiscoverableHomePageRootViewController> {
    Q_OBJECT
public:
    static constexpr int topMargin = 20;
    static constexpr int spacing = 12;
    // The room kept for the search field, so that the page does not move when it comes.
    static constexpr int searchFieldHeight = 48;
    // The channel strip's row of tiles with their top inset and room below the names.
    static constexpr int channelSelectorHeight = 136;

    explicit DiscoverableHomePageRootViewController(QWidget* parent = nullptr);
    ~DiscoverableHomePageRootViewController() override;

    QWidget* searchTextFieldContainerView() const { return m_searchTextFieldContainerView; }
    QWidget* channelSelectorContainerView() const { return m_channelSelectorContainerView; }
    QWidget* tavrinContainerView() const { return m_tavrinContainerView; }
    EditButton* editButton() const { return m_editButton; }

    const std::optional<platform::Property<EditMode>>& editMode() const { return m_editMode; }
    void setEditMode(platform::Property<EditMode> editMode) { m_editMode = std::move(editMode); }
    const std::optional<platform::Property<DiscoverableMediasState>>& discoverableMediasState() const
    {
        return m_discoverableMediasState;
    }
    void setDiscoverableMediasState(platform::Property<DiscoverableMediasState> state) { m_discoverableMediasState = std::move(state); }

    DiscoverableHomePageRootViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<DiscoverableHomePageRootViewControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // Once: follows the edit mode and the state, when set.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

    void editButtonClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_searchTextFieldContainerView;
    QWidget* m_channelSelectorContainerView;
    QWidget* m_tavrinContainerView;
    EditButton* m_editButton;
    std::optional<platform::Property<EditMode>> m_editMode;
    std::optional<platform::Property<DiscoverableMediasState>> m_discoverableMediasState;
    platform::WeakReference<DiscoverableHomePageRootViewControllerDelegate> m_delegate;
    bool m_viewLoaded = false;
    platform::DisposeBag m_disposeBag;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, DiscoverableHomePageRootViewController)

} // namespace lumivast
