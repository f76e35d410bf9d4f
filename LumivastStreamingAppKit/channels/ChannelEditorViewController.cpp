/*
 * Shows the form for editing a channel, with its icon, name, address and buttons, and ties it to a
 * view model. The constructor builds the widgets and connects the buttons; loading, which the
 * first show triggers at the latest, binds the model and lets the delegate fill the suggestion
 * area. From then on model changes arrive through observers kept in m_disposeBag, while clicks and
 * keys go back as calls on the model. Model and delegate are read during loading, so they have to
 * be set before it.
 */
#include "LumivastStreamingAppKit/channels/ChannelEditorViewController.h"

#include "LumivastStreamingAppKit/platform/events/reactive/WidgetBindings.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/platform/keys/EscapeClaim.h"
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace lumivast {

namespace {

const StoryboardScene<ChannelEditorViewController> scene(QStringLiteral("SiteSelector"));

constexpr int kIconSide = 86;

// A pasted name of several lines becomes one line as it arrives in the field, a blank where each
// line ended, so the user sees the name that Save will store.
class OneLineName : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override
    {
        // The part left of the cursor is converted by itself, and its new length is where the
        // cursor belongs in the converted text. It has to be taken before `input` is overwritten.
        const QString beforeCursor = input.left(position);
        input = ChannelEditorViewControllerViewModel::storedName(input);
        position = int(ChannelEditorViewControllerViewModel::storedName(beforeCursor).size());
        // QLineEdit refuses an edit whose validator answers Invalid; with Acceptable it takes over
        // the rewritten text and cursor.
        return Acceptable;
    }
};
constexpr int kFieldWidth = 360;
constexpr int kFieldHeight = 36;

// A rounded box with a white outline, holding one text field.
QWidget* makeFieldBox(QLineEdit* field, const QString& placeholder, const char* objectName)
{
    auto* box = new QWidget;
    box->setObjectName(QLatin1String(objectName));
    // Lets the plain widget draw the background and outline that its style sheet gives it.
    box->setAttribute(Qt::WA_StyledBackground);
    const style::ChannelEditorStyle& look = style::channelEditor();
    // Style sheet rules also reach child widgets, so the selector names this one box and leaves
    // the field inside alone. It must match the object name set above.
    style::apply(*box, look.fieldBox, QStringLiteral("#") + QLatin1String(objectName));
    box->setFixedSize(kFieldWidth, kFieldHeight);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(10, 0, 10, 0);
    // Adding the field to the box's layout also makes the box its parent, and so its owner.
    layout->addWidget(field);
    field->setFrame(false);
    QFont font = field->font();
    font.setPixelSize(16);
    field->setFont(font);
    // The desktop style paints a field's own white box; the outlined box around it is the frame.
    style::apply(*field, look.fieldText, QStringLiteral("QLineEdit"));
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, look.placeholder);
    field->setPalette(palette);
    field->setPlaceholderText(placeholder);
    // The field has no label beside it: its placeholder is what a screen reader names it by.
    field->setAccessibleName(placeholder);
    platform::FocusRing::setTarget(field, box);
    return box;
}

} // namespace

// ---- ChannelEditorButton

ChannelEditorButton::ChannelEditorButton(Kind kind, const QString& title, QWidget* parent) : LayerButton(parent), m_kind(kind)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(96, 32);
    const style::ChannelEditorStyle& editor = style::channelEditor();
    Look& look = mutableLook();
    look.cornerRadius = editor.buttonCornerRadius;
    // Cancel is the one kind with an outline; Save and Delete rely on their fill.
    if (kind == Kind::cancel) {
        look.border = editor.cancelOutline;
        look.borderWidth = 1;
    }
    setBackground(normalColor(kind));
    setTitleColor(editor.title);
    QFont font = this->font();
    font.setPixelSize(14);
    setFont(font);
    // The focus ring takes the button's own corner radius, so that it follows the same curve.
    platform::FocusRing::setCornerRadius(this, look.cornerRadius);
}

namespace {

// Cancel leaves the switch for the return at the end, which also gives a value outside the
// enumeration a colour, so every path returns one.
style::ButtonFill fillOf(ChannelEditorButton::Kind kind)
{
    const style::ChannelEditorStyle& editor = style::channelEditor();
    switch (kind) {
    case ChannelEditorButton::Kind::save:
        return editor.save;
    case ChannelEditorButton::Kind::deleteChannel:
        return editor.deleteChannel;
    case ChannelEditorButton::Kind::cancel:
        break;
    }
    return editor.cancel;
}

} // namespace

QColor ChannelEditorButton::normalColor(Kind kind)
{
    return fillOf(kind).resting;
}

QColor ChannelEditorButton::hoverColor(Kind kind)
{
    return fillOf(kind).hover;
}

void ChannelEditorButton::hoverChanged(bool inside)
{
    // A disabled Save or Delete ignores the pointer and keeps the resting colour that
    // changeEvent() gave it. Cancel follows the pointer in either state.
    if (m_kind != Kind::cancel && !isEnabled())
        return;
    setBackground(inside ? hoverColor(m_kind) : normalColor(m_kind));
    setTitleColor(style::channelEditor().title);
    update();
}

void ChannelEditorButton::changeEvent(QEvent* event)
{
    LayerButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // A button that goes off under the pointer comes back in its resting colour.
        if (!isEnabled() && m_kind != Kind::cancel)
            setBackground(normalColor(m_kind));
        // Runs for both directions of the change. Enabling brings back the title colour only; the
        // background waits for the next hoverChanged().
        const style::ChannelEditorStyle& editor = style::channelEditor();
        setTitleColor(isEnabled() ? editor.title : editor.disabledTitle);
        update();
    }
}

// ---- ChannelEditorViewController

ChannelEditorViewController::ChannelEditorViewController(QWidget* parent)
    : QWidget(parent),
      m_iconImageViewContainer(new LayerView),
      m_iconImageView(new ImageView(m_iconImageViewContainer)),
      m_iconSelectorButton(new QPushButton),
      m_siteNameTextField(new QLineEdit),
      m_siteUrlTextField(new QLineEdit),
      m_deleteChannelButton(new ChannelEditorButton(ChannelEditorButton::Kind::deleteChannel, QStringLiteral("Delete"))),
      m_cancelButton(new ChannelEditorButton(ChannelEditorButton::Kind::cancel, QStringLiteral("Cancel"))),
      m_saveButton(new ChannelEditorButton(ChannelEditorButton::Kind::save, QStringLiteral("Save"))),
      m_loadingView(new LayerView(m_iconImageViewContainer)),
      m_loadingIndicator(new CircularIndicatorView(m_loadingView)),
      m_siteNameLabel(new QLabel),
      m_storeFailureLabel(new QLabel),
      m_channelSuggestionStackView(new QWidget),
      m_channelSuggestionContainerView(new QWidget(m_channelSuggestionStackView)),
      m_contentLayout(new QVBoxLayout(this))
{
    // Most widgets are created without a parent and get this one, directly or through a box, when
    // their layouts join m_contentLayout. The icon, the loading view and its indicator have
    // parents already and are placed by fixed geometry.
    setObjectName(QStringLiteral("ChannelEditorViewController"));
    m_siteNameTextField->setObjectName(QStringLiteral("siteNameTextField"));
    m_siteUrlTextField->setObjectName(QStringLiteral("siteUrlTextField"));
    m_iconSelectorButton->setObjectName(QStringLiteral("iconSelectorButton"));
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_deleteChannelButton->setObjectName(QStringLiteral("deleteChannelButton"));

    m_iconImageViewContainer->setFixedSize(kIconSide, kIconSide);
    // A margin of 8 on each side leaves 86 - 16 = 70 pixels for the image.
    m_iconImageView->setGeometry(8, 8, kIconSide - 16, kIconSide - 16);
    m_iconImageView->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    // The loading view spans the full 86 by 86 square, including the margin around the image.
    m_loadingView->setGeometry(0, 0, kIconSide, kIconSide);
    m_loadingIndicator->setGeometry(0, 0, kIconSide, kIconSide);
    m_loadingIndicator->setBackgroundIsHidden(true);

    auto* iconSelector = static_cast<QPushButton*>(m_iconSelectorButton);
    iconSelector->setFlat(true);
    iconSelector->setCursor(Qt::PointingHandCursor);
    iconSelector->setText(QStringLiteral("Edit Icon"));
    style::apply(*iconSelector, style::editIconButton(style::channelEditor()));
    // The button's Enter and Leave events then pass through eventFilter(), which underlines its
    // text.
    iconSelector->installEventFilter(this);
    // Sets the 15-pixel font from the start, so that the first hover changes the underline and not
    // the size of the text.
    setIconSelectorHovered(false);

    QFont titleFont = m_siteNameLabel->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    m_siteNameLabel->setFont(titleFont);
    QPalette labelPalette = m_siteNameLabel->palette();
    labelPalette.setColor(QPalette::WindowText, style::channelEditor().title);
    m_siteNameLabel->setPalette(labelPalette);
    m_siteNameLabel->setMinimumHeight(30);
    // A name is the user's words, never markup.
    m_siteNameLabel->setTextFormat(Qt::PlainText);
    // setValidator() does not take ownership; the field owns the validator because it is passed as
    // the parent.
    m_siteNameTextField->setValidator(new OneLineName(m_siteNameTextField));

    m_storeFailureLabel->setObjectName(QStringLiteral("storeFailureLabel"));
    m_storeFailureLabel->setWordWrap(true);
    m_storeFailureLabel->setTextFormat(Qt::PlainText);
    // The same width as kFieldWidth, so a long message wraps under the fields instead of widening
    // their column.
    m_storeFailureLabel->setMaximumWidth(360);
    QPalette failurePalette = m_storeFailureLabel->palette();
    failurePalette.setColor(QPalette::WindowText, storeFailureColor());
    m_storeFailureLabel->setPalette(failurePalette);
    // Stays hidden until the storeFailure() observer receives a message that is not empty.
    m_storeFailureLabel->hide();

    m_siteNameTextFieldContainerView = makeFieldBox(m_siteNameTextField, QStringLiteral("Site Name"), "siteNameTextFieldContainerView");
    m_siteUrlTextFieldContainerView = makeFieldBox(m_siteUrlTextField, QStringLiteral("Site URL"), "siteUrlTextFieldContainerView");

    auto* iconColumn = new QVBoxLayout;
    iconColumn->setSpacing(6);
    iconColumn->addWidget(m_iconImageViewContainer, 0, Qt::AlignHCenter);
    iconColumn->addWidget(m_iconSelectorButton, 0, Qt::AlignHCenter);
    // The stretch that ends each column takes the spare height, so the icon and the site name
    // start level at the top.
    iconColumn->addStretch();

    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(10);
    fieldColumn->addWidget(m_siteNameLabel);
    fieldColumn->addWidget(m_siteNameTextFieldContainerView);
    fieldColumn->addWidget(m_siteUrlTextFieldContainerView);
    fieldColumn->addWidget(m_storeFailureLabel);
    fieldColumn->addStretch();

    auto* form = new QHBoxLayout;
    form->setSpacing(24);
    form->addStretch();
    form->addLayout(iconColumn);
    form->addLayout(fieldColumn);
    form->addStretch();

    auto* suggestionLayout = new QVBoxLayout(m_channelSuggestionStackView);
    suggestionLayout->setContentsMargins(0, 0, 0, 0);
    suggestionLayout->addWidget(m_channelSuggestionContainerView);
    m_channelSuggestionStackView->setMinimumHeight(150);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_deleteChannelButton);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_saveButton);

    m_contentLayout->setContentsMargins(30, 30, 30, 24);
    m_contentLayout->setSpacing(16);
    // viewDidLoad() addresses the items of this layout by index: 0 is this stretch, 1 the form, 2
    // the suggestions, 3 the second stretch and 4 the buttons. Adding or moving an item here means
    // adapting the setStretch() calls there.
    m_contentLayout->addStretch(1);
    m_contentLayout->addLayout(form);
    m_contentLayout->addWidget(m_channelSuggestionStackView, 1);
    m_contentLayout->addStretch(1);
    m_contentLayout->addLayout(buttons);

    connect(m_saveButton, &QAbstractButton::clicked, this, &ChannelEditorViewController::saveButtonClicked);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &ChannelEditorViewController::cancelButtonClicked);
    connect(m_deleteChannelButton, &QAbstractButton::clicked, this, &ChannelEditorViewController::deleteChannelButtonClicked);
    connect(m_iconSelectorButton, &QAbstractButton::clicked, this, &ChannelEditorViewController::editIconButtonClicked);
}

ChannelEditorViewController::~ChannelEditorViewController() = default;

void ChannelEditorViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Has to be read before loadViewIfNeeded() sets the flag. If the view was loaded ahead of its
    // first show, this is false and the focus is left alone. A spontaneous show comes from the
    // window system, as when a minimized window returns.
    const bool firstShow = !m_viewLoaded;
    loadViewIfNeeded();
    // Whatever the user types first is the channel's name.
    if (firstShow && !event->spontaneous())
        m_siteNameTextField->setFocus(Qt::OtherFocusReason);
}

bool ChannelEditorViewController::event(QEvent* event)
{
    // Escape is this screen's before it is the selector's (whose window closes on it as a shortcut).
    if (platform::claimEscapeBeforeShortcuts(event))
        return true;
    return QWidget::event(event);
}

void ChannelEditorViewController::keyPressEvent(QKeyEvent* event)
{
    // Enter on the keypad carries KeypadModifier, so that one is let through together with Shift.
    // With Control, Alt or Meta held, the key goes to the default handling.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Escape:
        // An accepted key stops here; an ignored one would travel on to the parent widget.
        event->accept();
        cancelButtonClicked();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        event->accept();
        // Return presses the focused button if it is an enabled one inside this form. In any other
        // case, such as a text field having the focus (the cast gives null), it saves, provided
        // that Save is enabled.
        auto* button = qobject_cast<QAbstractButton*>(focusWidget());
        if (button && isAncestorOf(button) && button->isEnabled())
            button->click();
        else if (m_saveButton->isEnabled())
            saveButtonClicked();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

void ChannelEditorViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before the call, so that a delegate or observer coming back into this method cannot load
    // the view twice, which would double every connection and binding.
    m_viewLoaded = true;
    viewDidLoad();
}

void ChannelEditorViewController::viewDidLoad()
{
    m_iconImageViewContainer->setCornerRadius(6);
    m_iconImageViewContainer->setBackgroundColor(iconBackgroundColor());
    m_loadingView->setBackgroundColor(iconBackgroundColor());

    bindViewModel();

    // Has to come before the findChild() below, which can only find a grid that the delegate has
    // already put into the container.
    if (ChannelEditorViewControllerDelegate* delegate = m_delegate.get())
        delegate->channelEditorViewDidLoad(m_channelSuggestionContainerView);
    // Reading order, with the suggested sites (placed by the delegate) between the form and its buttons.
    QWidget* afterForm = m_iconSelectorButton;
    // `afterForm` is the widget that Delete follows in the tab order: the grid if there is one,
    // otherwise the icon button.
    if (auto* suggestions = m_channelSuggestionContainerView->findChild<platform::CollectionView*>()) {
        setTabOrder(afterForm, suggestions);
        afterForm = suggestions;
    }
    setTabOrder(m_siteNameTextField, m_siteUrlTextField);
    setTabOrder(m_siteUrlTextField, m_iconSelectorButton);
    setTabOrder(afterForm, m_deleteChannelButton);
    setTabOrder(m_deleteChannelButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_saveButton);

    m_contentConstraintsActive = m_viewModel && m_viewModel->shouldDisplayChannelSuggestions();
    // Pinned: the fields at the top and the grid taking the rest; otherwise the form is centred.
    m_contentLayout->setStretch(0, m_contentConstraintsActive ? 0 : 1);
    // Index 3 is the second stretch. The suggestions at index 2 keep their factor of 1 throughout,
    // so with both stretches at 0 the spare height goes to them.
    m_contentLayout->setStretch(3, m_contentConstraintsActive ? 0 : 1);
    if (m_viewModel)
        m_disposeBag.add(platform::bindHidden(m_viewModel->shouldDisplaySuggestionStackView(), m_channelSuggestionStackView));
    else
        m_channelSuggestionStackView->hide();
}

void ChannelEditorViewController::bindViewModel()
{
    if (!m_viewModel)
        return;
    const std::shared_ptr<ChannelEditorViewControllerViewModel> model = m_viewModel;
    // The pointer turns null once the widget is deleted, and each observer tests it before
    // touching a child. None of them captures the model, so the model is not kept alive by its own
    // observers.
    const QPointer<ChannelEditorViewController> self(this);

    // Keystrokes only: a name filled in by the model is no search.
    platform::Property<QString> editing = model->channelNameTextFieldEditingString();
    // QLineEdit emits textEdited for the user's edits but not for setText(), which textChanged
    // would report as well.
    connect(m_siteNameTextField, &QLineEdit::textEdited, this, [editing](const QString& text) mutable { editing.setValue(text); });
    m_disposeBag.add(platform::bidirectionalBind(model->customName(), m_siteNameTextField));
    m_disposeBag.add(platform::bidirectionalBind(model->customURL(), m_siteUrlTextField));
    m_disposeBag.add(model->customIcon().observe([self](const std::optional<QImage>& icon) {
        if (self)
            self->m_iconImageView->setImage(icon);
    }));
    m_disposeBag.add(platform::bindText(model->siteName(), m_siteNameLabel));
    m_disposeBag.add(model->storeFailure().observe([self](const QString& message) {
        if (!self)
            return;
        self->m_storeFailureLabel->setText(message);
        // A hidden label takes no room in its layout, so clearing the message also closes the gap
        // below the fields.
        self->m_storeFailureLabel->setVisible(!message.isEmpty());
    }));
    m_disposeBag.add(model->isSearching().observe([self](bool searching) {
        if (!self)
            return;
        self->m_loadingView->setVisible(searching);
        // A repeated `true` leaves a running animation alone instead of starting it again.
        if (searching && !self->m_loadingIndicator->isAnimating())
            self->m_loadingIndicator->startAnimating();
    }));
    m_disposeBag.add(model->canSave().observe([self](bool enabled) {
        if (self)
            self->m_saveButton->setEnabled(enabled);
    }));
    m_disposeBag.add(model->isValidUrl().observe([self](bool valid) {
        if (!self)
            return;
        // Alpha 0 keeps the button's place in the column, where hiding it would move the layout.
        // Since it is still there, it has to be disabled as well, or an invisible button would
        // take clicks.
        self->m_iconSelectorButton->setEnabled(valid);
        platform::setViewAlpha(self->m_iconSelectorButton, valid ? 1.0 : 0.0);
    }));
    m_disposeBag.add(model->isDeleteButtonHidden().observe([self](bool hidden) {
        if (!self)
            return;
        // Handled like the icon button, with the flag inverted: hidden means disabled and alpha 0.
        // Being disabled also fails the isEnabled() test in keyPressEvent(), so Return cannot
        // press Delete while it is invisible.
        self->m_deleteChannelButton->setEnabled(!hidden);
        platform::setViewAlpha(self->m_deleteChannelButton, hidden ? 0.0 : 1.0);
    }));
}

bool ChannelEditorViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_iconSelectorButton && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        setIconSelectorHovered(event->type() == QEvent::Enter);
    // The base implementation returns false, so the button still receives the events observed
    // here.
    return QWidget::eventFilter(watched, event);
}

void ChannelEditorViewController::setIconSelectorHovered(bool hovered)
{
    // Starts from the button's current font, so its family and weight are kept.
    QFont font = m_iconSelectorButton->font();
    font.setPixelSize(15);
    font.setUnderline(hovered);
    m_iconSelectorButton->setFont(font);
}

void ChannelEditorViewController::saveButtonClicked()
{
    // No field is read here: the two-way bindings have already carried the name and the address to
    // the model. Return in keyPressEvent() calls this method too, without a click.
    if (m_viewModel)
        m_viewModel->save();
}

void ChannelEditorViewController::cancelButtonClicked()
{
    // Reached from the Cancel button and from Escape. The view does not close itself; what follows
    // is up to the model.
    if (m_viewModel)
        m_viewModel->cancel();
}

void ChannelEditorViewController::deleteChannelButtonClicked()
{
    // As with cancelling, the view only passes the request on and stays as it is.
    if (m_viewModel)
        m_viewModel->deleteChannel();
}

void ChannelEditorViewController::editIconButtonClicked()
{
    // The call returns no image; a new icon shows up when the customIcon() observer receives it.
    if (m_viewModel)
        m_viewModel->showIconPicker();
}

} // namespace lumivast
