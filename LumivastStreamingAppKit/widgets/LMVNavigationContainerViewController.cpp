/*
 * Builds one page of a navigation stack: a left bar, a navigation bar and a container view, placed
 * by hand from two offsets rather than by an outer layout. The constructor creates the widgets but
 * keeps the wrapped widget hidden. The first non-spontaneous show, or an earlier explicit call,
 * loads the page once, which turns the stack position into offsets and button visibility and then
 * moves the wrapped widget into the container. Later resizes reuse those offsets. Clicks on the
 * back and close buttons end in the same request to the weakly held delegate.
 */
#include "LumivastStreamingAppKit/widgets/LMVNavigationContainerViewController.h"

#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumivast {

namespace {

QWidget* makeBar(QWidget* parent, const QString& name)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    // A plain child QWidget paints no background of its own; with this flag Qt fills it with the
    // palette's Window colour set below.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, style::navigationBar::standard().background);
    bar->setPalette(palette);
    return bar;
}

QToolButton* makeBarButton(QWidget* parent, const QString& name, const QString& text, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setText(text);
    button->setToolTip(toolTip);
    // Square and exactly as high as the bar, so two visible buttons take 60 pixels of its width.
    button->setFixedSize(LMVNavigationContainerViewController::navigationBarHeight,
                         LMVNavigationContainerViewController::navigationBarHeight);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, style::navigationBar::standard().tint);
    button->setPalette(palette);
    return button;
}

} // namespace

// Members are initialised in the order the header declares them, so m_navigationBarView must stay
// declared before the label and buttons that take it as their parent.
LMVNavigationContainerViewController::LMVNavigationContainerViewController(QWidget* wrappedViewController,
                                                                           int positionInNavigation, QWidget* parent)
    : QWidget(parent),
      m_wrappedViewController(wrappedViewController),
      m_positionInNavigation(positionInNavigation),
      m_leftBarView(makeBar(this, QStringLiteral("leftBarView"))),
      m_navigationBarView(makeBar(this, QStringLiteral("navigationBarView"))),
      m_titleLabel(new QLabel(m_navigationBarView)),
      m_backButton(makeBarButton(m_navigationBarView, QStringLiteral("backButton"), QStringLiteral("‹"), QStringLiteral("Back"))),
      m_closeButton(makeBarButton(m_navigationBarView, QStringLiteral("closeButton"), QStringLiteral("×"), QStringLiteral("Close"))),
      m_rightButton(makeBarButton(m_navigationBarView, QStringLiteral("rightButton"), QString(), QString())),
      m_leftItemsStackView(new QHBoxLayout),
      m_rightItemsStackView(new QHBoxLayout),
      m_containerView(new QWidget(this))
{
    m_containerView->setObjectName(QStringLiteral("containerView"));
    auto* containerLayout = new QVBoxLayout(m_containerView);
    containerLayout->setContentsMargins(0, 0, 0, 0);

    const QSize chevronSize(14, 14);
    // Without an image the button keeps its text "‹" as the fallback; with one, the icon-only
    // style suppresses that text.
    if (const std::optional<QPixmap> chevron =
            platform::vectorImage(QStringLiteral("back_chevron_button"), chevronSize, m_backButton->devicePixelRatioF())) {
        m_backButton->setIcon(QIcon(tinted(*chevron, style::navigationBar::standard().tint)));
        m_backButton->setIconSize(chevronSize);
        m_backButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, style::navigationBar::standard().tint);
    m_titleLabel->setPalette(titlePalette);
    // An explicit hide survives the container being shown, so whoever fills this button must also
    // show it.
    m_rightButton->hide();

    auto* barLayout = new QHBoxLayout(m_navigationBarView);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    // The two item layouts are created without a parent; addLayout() below hands them to
    // barLayout, which then owns them.
    m_leftItemsStackView->setSpacing(0);
    m_leftItemsStackView->addWidget(m_backButton);
    m_leftItemsStackView->addWidget(m_closeButton);
    m_rightItemsStackView->setSpacing(0);
    m_rightItemsStackView->addWidget(m_rightButton);
    barLayout->addLayout(m_leftItemsStackView);
    // The stretch gives the title all the width the buttons leave. It is centred in that space,
    // not in the bar: with 60 pixels of buttons on the left and none on the right, its centre lies
    // 30 pixels right of the bar's.
    barLayout->addWidget(m_titleLabel, 1);
    barLayout->addLayout(m_rightItemsStackView);

    connect(m_backButton, &QToolButton::clicked, this, &LMVNavigationContainerViewController::backButtonAction);
    connect(m_closeButton, &QToolButton::clicked, this, &LMVNavigationContainerViewController::closeButtonAction);

    if (m_wrappedViewController) {
        // Hidden until it is laid out in the container view: a web page shown before that is
        // sized once for nothing, and each size costs it a new surface.
        m_wrappedViewController->setParent(this);
        // The hide has to be explicit, because showing a parent also shows each child that was not
        // explicitly hidden.
        m_wrappedViewController->hide();
    }
}

LMVNavigationContainerViewController::~LMVNavigationContainerViewController() = default;

void LMVNavigationContainerViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before loading, so a call that comes back here while the wrapped widget is being shown
    // returns at once.
    m_viewLoaded = true;
    viewDidLoad();
}

// Turns the position into offsets, lays out with them, then installs the wrapped widget. Before
// this runs the offsets are 0, so even a root is laid out with its bars inside its bounds.
void LMVNavigationContainerViewController::viewDidLoad()
{
    const bool isRoot = m_positionInNavigation == 0;
    m_leftBarLeadingSpace = isRoot ? rootLeftBarLeadingSpace : 0;
    m_navigationBarTopSpace = isRoot ? rootNavigationBarTopSpace : 0;
    m_backButton->setVisible(!isRoot);
    m_closeButton->setVisible(!isRoot);
    // The container view first takes its place, so that the wrapped view is sized once.
    layOutBars();
    // The pointer is null if no widget was given or if it was deleted before loading.
    if (m_wrappedViewController) {
        // Adding it to the layout moves it from this widget to the container view; it stays hidden
        // until the show() below.
        m_containerView->layout()->addWidget(m_wrappedViewController);
        m_wrappedViewController->show();
    }
}

// Places all three areas from the offsets and the current size. At 800 x 600 a non-root page gets
// barsRight 50 and contentTop 30, so its container is 750 x 570 at (50, 30). For a root both sums
// are 0 (-50 + 50 and -30 + 30), so its container covers the full 800 x 600.
void LMVNavigationContainerViewController::layOutBars()
{
    const int barsRight = m_leftBarLeadingSpace + leftBarWidth;
    const int contentTop = m_navigationBarTopSpace + navigationBarHeight;
    m_leftBarView->setGeometry(m_leftBarLeadingSpace, 0, leftBarWidth, height());
    m_navigationBarView->setGeometry(barsRight, m_navigationBarTopSpace, width() - barsRight, navigationBarHeight);
    m_containerView->setGeometry(barsRight, contentTop, width() - barsRight, height() - contentTop);
}

void LMVNavigationContainerViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restored window, and do not trigger
    // loading.
    if (!event->spontaneous())
        loadViewIfNeeded();
}

void LMVNavigationContainerViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Can run before loading, still with zero offsets; viewDidLoad() lays out again once the real
    // ones are set.
    layOutBars();
}

void LMVNavigationContainerViewController::backButtonAction()
{
    if (LMVNavigationContainerViewControllerDelegate* delegate = m_delegate.get())
        delegate->containerDidRequestPop(*this);
}

// Makes the same request as the back button: just this container is to be popped, whichever button
// was used.
void LMVNavigationContainerViewController::closeButtonAction()
{
    if (LMVNavigationContainerViewControllerDelegate* delegate = m_delegate.get())
        delegate->containerDidRequestPop(*this);
}

} // namespace lumivast
