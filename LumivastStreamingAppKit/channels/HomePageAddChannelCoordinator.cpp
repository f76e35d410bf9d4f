/*
 * Runs the sheet in which a channel is added or edited. start() makes a tab controller as the
 * sheet and child coordinators for its pages: chooser and editor when adding, the editor alone
 * when editing. The children report back through delegate calls, which either switch pages or end
 * in finish(). Pages are found by asking the child coordinator for its widget and looking that
 * widget up among the tabs, so no index is stored that could go stale when the editor is removed
 * and made again.
 */
#include "LumivastStreamingAppKit/channels/HomePageAddChannelCoordinator.h"

#include "LumivastStreamingAppKit/channels/ChannelEditorPages.h"

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"

#include <QPainter>

namespace lumivast {

AddChannelSheetViewController::AddChannelSheetViewController(QWidget* parent) : platform::TabViewController(parent)
{
    setObjectName(QStringLiteral("AddChannelSheetViewController"));
    setTransitionOptions(TransitionOption::none);
    resize(sheetSize);
    setFixedSize(sheetSize);
}

void AddChannelSheetViewController::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), backgroundColor());
}

HomePageAddChannelCoordinator::HomePageAddChannelCoordinator(QWidget* rootViewController,
                                                             std::shared_ptr<PersistenceService> persistenceService,
                                                             platform::Property<EditMode> editMode, std::shared_ptr<di::Resolver> resolver,
                                                             std::optional<Channel> channelToEdit)
    : m_rootViewController(rootViewController),
      m_persistenceService(std::move(persistenceService)),
      m_editMode(std::move(editMode)),
      m_resolver(resolver ? std::move(resolver) : sharedMainContainer()),
      m_channelToEdit(std::move(channelToEdit))
{
}

// Dropping the coordinator early still takes its sheet off the screen, but the delegate is not
// told, unlike in finish().
HomePageAddChannelCoordinator::~HomePageAddChannelCoordinator()
{
    if (QWidget* sheet = viewController())
        platform::dismissSheet(sheet);
}

void HomePageAddChannelCoordinator::start()
{
    if (!viewController()) {
        // The flag is asked for before the chooser's factory is made, because that factory keeps
        // its own copy of the value. Without the service it stays false.
        if (const auto flags = OptionalRequirement<FeatureFlagsService>(m_resolver).get())
            flags->isEnabled(QStringLiteral("inProductionMode"), [this](bool enabled) { m_inProductionMode = enabled; });
        setViewController(new AddChannelSheetViewController);
        // A channel's own editor has no chooser in front of it.
        if (!m_channelToEdit) {
            auto chooser = std::make_shared<DefaultChannelViewControllerCoordinator>(
                std::make_shared<LVDefaultChannelControllerFactory>(viewController(), m_inProductionMode));
            chooser->setDelegate(DefaultChannelViewControllerCoordinatorDelegate::weakReference());
            // The list keeps the chooser alive after this block, and defaultChannelTabIndex()
            // later finds it there by type.
            childCoordinators.append(chooser);
            chooser->start();
            sheetViewController()->setTabViewItems({chooser->viewController()});
        }
        openEditor();
        // Selected after the editor has started, so the sheet opens on its first page and not on
        // whichever one is current by then.
        sheetViewController()->setSelectedTabViewItemIndex(0);
    }
    platform::presentAsSheet(viewController(), m_rootViewController);
}

void HomePageAddChannelCoordinator::openEditor()
{
    // Both start() and every pick of "Other" come through here; an editor that already exists is
    // kept, so there is at most one at a time.
    if (childCoordinator<ChannelEditorViewControllerCoordinator>())
        return;
    // The edit mode is passed as its present value, not as the property, so this argument does not
    // follow later changes.
    auto factory = std::make_shared<LVChannelEditorControllerFactory>(viewController(), m_persistenceService,
                                                                      platform::Property<ChannelEditorContext>(
                                                                          m_channelToEdit ? ChannelEditorContext::channel(*m_channelToEdit)
                                                                                          : ChannelEditorContext::empty()),
                                                                      m_editMode.value(), m_inProductionMode, m_resolver);
    auto editor = std::make_shared<ChannelEditorViewControllerCoordinator>(std::move(factory));
    editor->setDelegate(ChannelEditorControllerCoordinatorDelegate::weakReference());
    childCoordinators.append(editor);
    editor->start();
}

void HomePageAddChannelCoordinator::finish()
{
    if (QWidget* sheet = viewController())
        platform::dismissSheet(sheet);
    // The delegate comes last because it may drop this coordinator; no member may be touched after
    // the call, and callers return straight after finish().
    if (HomePageAddChannelCoordinatorDelegate* delegate = m_delegate.get())
        delegate->homePageAddChannelCoordinatorDidFinish(this);
}

std::optional<int> HomePageAddChannelCoordinator::tabIndex(QWidget* page) const
{
    auto* tabs = qobject_cast<platform::TabViewController*>(viewController());
    if (!tabs || !page)
        return std::nullopt;
    // An index below zero means the page is not among the tabs and becomes nullopt, while 0 is a
    // valid result. With the tabs chooser and editor, the editor gives 1.
    const int index = int(tabs->tabViewItems().indexOf(page));
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

std::optional<int> HomePageAddChannelCoordinator::defaultChannelTabIndex() const
{
    const auto chooser = childCoordinator<DefaultChannelViewControllerCoordinator>();
    return tabIndex(chooser ? chooser->viewController() : nullptr);
}

std::optional<int> HomePageAddChannelCoordinator::editorTabIndex() const
{
    // After a cancelled edit has removed the editor there is no child to find, so the null page
    // yields nullopt.
    const auto editor = childCoordinator<ChannelEditorViewControllerCoordinator>();
    return tabIndex(editor ? editor->viewController() : nullptr);
}

void HomePageAddChannelCoordinator::defaultChannelSelectorDidCancel()
{
    finish();
}

void HomePageAddChannelCoordinator::defaultChannelSelectorDidPick(const ChannelCollectionViewItem& item)
{
    if (const Channel* channel = item.asChannel()) {
        // Without a persistence service nothing is stored, yet the sheet closes all the same.
        if (m_persistenceService)
            storePickedChannel(*m_persistenceService, *channel);
        finish();
        return;
    }
    // Of the action tiles only "Other" leads on; the rest leave the sheet as it is.
    if (item.asAction() != ChannelActionType::other)
        return;
    // After the editor was cancelled its page is gone: "Other" brings a fresh one.
    openEditor();
    if (const std::optional<int> index = editorTabIndex())
        sheetViewController()->setSelectedTabViewItemIndex(*index);
}

void HomePageAddChannelCoordinator::channelEditorDidCancel()
{
    // An edit sheet has no chooser to go back to.
    if (m_channelToEdit) {
        finish();
        return;
    }
    // The chooser is brought to the front before the editor is removed, so the page taken away is
    // not the one on show.
    if (const std::optional<int> index = defaultChannelTabIndex())
        sheetViewController()->setSelectedTabViewItemIndex(*index);
    removeChannelEditors(sheetViewController(), childCoordinators);
}

void HomePageAddChannelCoordinator::channelEditorDidFinish()
{
    finish();
}

} // namespace lumivast
