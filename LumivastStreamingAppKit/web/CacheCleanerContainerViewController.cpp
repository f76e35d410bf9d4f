/*
 * Asks which stored data to clear, waits while it is cleared and then tells how it went, in one
 * sheet whose screens lie on top of each other and are swapped by fading. Buttons in the prompt
 * and the result screen report through weak delegate references to the container, which changes
 * its stage, shows the spinner and passes the request on to its own delegate with a completion.
 * That completion leads through finishProgress() to showCompleted(), which words the result and
 * grows the sheet. setSiteService() belongs before the sheet is shown, because it names the site
 * and sets the size back to the prompt's.
 */
#include "LumivastStreamingAppKit/web/CacheCleanerContainerViewController.h"

#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/CustomButton.h"
#include "LumivastStreamingAppKit/widgets/PlainText.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace lumivast {

namespace {

// The three scenes below are constructed from this string, so it has to stay declared before them:
// objects in one file are initialised in order.
const QString storyboard = QStringLiteral("CacheCleanerViewController");
const StoryboardScene<CacheCleanerContainerViewController> containerScene(storyboard);
const StoryboardScene<CacheCleanerViewController> promptScene(storyboard);
const StoryboardScene<CacheCleanerCompletedViewController> completedScene(storyboard);

// Width of the ordinary buttons, and the least width of the site's button, which grows with its
// title.
constexpr int buttonWidth = 90;
// Between a button's edge and its title.
constexpr int titlePadding = 12;
// Between "All Sites" and the site's own button.
constexpr int siteButtonSpacing = 20;

CustomButton* makeButton(const QString& name, const QString& title, QWidget* parent)
{
    auto* button = new CustomButton(parent);
    button->setObjectName(name);
    button->setText(title);
    button->setFixedSize(buttonWidth, 28);
    return button;
}

QLabel* makeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // It names a site of the web.
    label->setTextFormat(Qt::PlainText);
    // Wrapping also makes the height depend on the width, which showCompleted() relies on when it
    // asks the result screen for heightForWidth().
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style::cleanerPanel::standard().text);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    return label;
}

// Runs `step` with values from 0 to 1 over the duration, with ease-in-ease-out timing.
void animateProgress(QObject* owner, int durationMs, std::function<void(qreal)> step, std::function<void()> completion = {})
{
    // The owner is both the parent of the animation and the context of its connections, so no step
    // runs after the owner is destroyed. That is what lets the steps below capture a plain `this`.
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [step = std::move(step)](const QVariant& value) { step(value.toReal()); });
    // An empty function must not be connected: calling it at the end would throw
    // std::bad_function_call.
    if (completion)
        QObject::connect(animation, &QAbstractAnimation::finished, owner, std::move(completion));
    // No caller gets the pointer, so the animation deletes itself when it has run.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

CacheCleanerBackgroundView::CacheCleanerBackgroundView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void CacheCleanerBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The line runs from the bottom edge up to y = 0, so stop 0 is the bottom colour. It is built
    // anew at each paint and so follows the height while the sheet grows.
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0, style::cleanerPanel::standard().gradientBottom);
    gradient.setColorAt(1, style::cleanerPanel::standard().gradientTop);
    painter.fillRect(rect(), gradient);
}

// Puts the message above one row of buttons. The delegate is looked up at each click, so a button
// does nothing while none is set or once it has gone.
CacheCleanerViewController::CacheCleanerViewController(QWidget* parent)
    : CacheCleanerBackgroundView(parent),
      m_messageLabel(makeLabel(this)),
      m_cancelButton(makeButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"), this)),
      m_allSitesButton(makeButton(QStringLiteral("allSitesButton"), QStringLiteral("All Sites"), this)),
      m_currentSiteButton(makeButton(QStringLiteral("currentSiteButton"), QString(), this))
{
    setObjectName(QStringLiteral("CacheCleanerViewController"));
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    // The two clearing buttons get a widget of their own, so that the gap between them is
    // siteButtonSpacing whatever spacing the style gives the row. buttonsWidthBesideSite() counts
    // on that gap.
    auto* stackView = new QWidget(this);
    stackView->setObjectName(QStringLiteral("stackView"));
    auto* stack = new QHBoxLayout(stackView);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(siteButtonSpacing);
    stack->addWidget(m_allSitesButton);
    stack->addWidget(m_currentSiteButton);

    // Kept as a member because buttonsWidthBesideSite() reads its spacing.
    m_buttonsRow = new QHBoxLayout;
    m_buttonsRow->addWidget(m_cancelButton);
    m_buttonsRow->addStretch();
    m_buttonsRow->addWidget(stackView);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 38, 30);
    layout->addWidget(m_messageLabel);
    layout->addStretch();
    layout->addLayout(m_buttonsRow);

    connect(m_allSitesButton, &QAbstractButton::clicked, this, [this] {
        if (auto* delegate = m_delegate.get())
            delegate->allSitesSelected();
    });
    connect(m_currentSiteButton, &QAbstractButton::clicked, this, [this] {
        if (auto* delegate = m_delegate.get())
            delegate->currentSiteSelected();
    });
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] {
        if (auto* delegate = m_delegate.get())
            delegate->cancelSelected();
    });
    // Without a service yet, this gives the label and the still untitled button the fallback name.
    updateMessage();
}

void CacheCleanerViewController::setSiteService(std::shared_ptr<SiteService> siteService)
{
    m_siteService = std::move(siteService);
    updateMessage();
}

// Sets the whole name everywhere and so also undoes what an earlier fitToWidth() shortened,
// tooltips included. The name is the one selected at the moment of the call.
void CacheCleanerViewController::updateMessage()
{
    const std::optional<Navigation> navigation = m_siteService ? m_siteService->selectedNavigation() : std::nullopt;
    m_siteName = navigation ? navigation->displayName() : QStringLiteral("current site");
    m_messageLabel->setText(QStringLiteral("Do you want to clear the data for ") + m_siteName + QStringLiteral(" or all sites?"));
    m_messageLabel->setToolTip(QString());
    m_currentSiteButton->setText(m_siteName);
    // fitToWidth() leaves this alone, so assistive tools still get the whole name when the button
    // shows a shortened one.
    m_currentSiteButton->setAccessibleName(m_siteName);
    m_currentSiteButton->setToolTip(QString());
    const int titleWidth = m_currentSiteButton->fontMetrics().horizontalAdvance(m_siteName);
    // A title 50 pixels wide needs 50 + 24 = 74 and gets the minimum of 90; one of 120 pixels gets
    // 144.
    m_currentSiteButton->setFixedWidth(std::max(buttonWidth, titleWidth + 2 * titlePadding));
}

// Counted from the parts, not asked of the layout: the layout learns of the button's new width
// only once it is laid out again, after the sheet is sized.
int CacheCleanerViewController::buttonsWidthBesideSite() const
{
    const QMargins margins = layout()->contentsMargins();
    // spacing() can be -1 where the style gives no single value, and that must not shrink the sum.
    // With a spacing of 6 the result is 20 + 38 + 90 + 12 + 90 + 20 = 270.
    const int rowSpacing = std::max(0, m_buttonsRow->spacing());
    return margins.left() + margins.right() + m_cancelButton->width() + 2 * rowSpacing + m_allSitesButton->width()
         + siteButtonSpacing;
}

// Takes the largest of three needs: the standard prompt, the narrowest the wrapping message can
// be, and the button row. With a row spacing of 6 and a site button of 144, the row needs 270 +
// 144 = 414, which is more than 380. It measures the label and button as they are now, so the
// answer is for the whole name only after updateMessage().
int CacheCleanerViewController::preferredWidth() const
{
    const QMargins margins = layout()->contentsMargins();
    const int message = margins.left() + margins.right() + m_messageLabel->minimumSizeHint().width();
    return std::max({int(CacheCleanerContainerViewController::promptSize.width()), message,
                     buttonsWidthBesideSite() + m_currentSiteButton->width()});
}

void CacheCleanerViewController::fitToWidth(int width)
{
    // The whole name has to be back before measuring; a title shortened by an earlier call would
    // make preferredWidth() too small and the name would stay shortened in a wider sheet.
    updateMessage();
    if (preferredWidth() <= width)
        return;
    // A name too long for the window it is asked about: as much of both ends as fits.
    const int buttonSpace = std::max(buttonWidth, width - buttonsWidthBesideSite());
    // The padding is taken off again before eliding. For a width of 380 and a row spacing of 6,
    // the button gets 380 - 270 = 110 pixels and the text 86. For a width of 300 only 30 would be
    // left, so the minimum of 90 holds and the text gets 66.
    const QString shown = m_currentSiteButton->fontMetrics().elidedText(m_siteName, Qt::ElideMiddle,
                                                                        buttonSpace - 2 * titlePadding);
    m_currentSiteButton->setText(shown);
    m_currentSiteButton->setFixedWidth(buttonSpace);
    m_currentSiteButton->setToolTip(plainToolTip(m_siteName));
    // Read before the label is overwritten: this is still the message with the whole name, and it
    // becomes the tooltip.
    const QString message = m_messageLabel->text();
    m_messageLabel->setText(QStringLiteral("Do you want to clear the data for ") + shown + QStringLiteral(" or all sites?"));
    m_messageLabel->setToolTip(plainToolTip(message));
}

CheckMarkView::CheckMarkView(QWidget* parent) : QWidget(parent)
{
    // paintEvent() draws at fixed coordinates, so the size must not change with the layout.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void CheckMarkView::animate()
{
    showCircle();
    // The delayed call is not tied to this widget's life, and the sheet may be dismissed before it
    // runs, hence the guarded pointer.
    const QPointer<CheckMarkView> weakSelf(this);
    // The delay is in seconds: 250 / 1000.0 is 0.25, while an integer division would give 0 and
    // start the check together with the circle.
    platform::MainQueue::asyncAfter(circleFadeMs / 1000.0, [weakSelf] {
        if (weakSelf)
            weakSelf->showCheckMark();
    });
}

void CheckMarkView::showCircle()
{
    // Until this flag is set, circleOpacity() reports 0 and nothing of the circle is painted.
    // m_checkVisible does the same for the stroke.
    m_circleVisible = true;
    animateProgress(this, circleFadeMs, [this](qreal value) {
        m_circleOpacity = value;
        update();
    });
}

void CheckMarkView::showCheckMark()
{
    m_checkVisible = true;
    animateProgress(this, strokeMs, [this](qreal value) {
        m_strokeEnd = value;
        update();
    });
}

void CheckMarkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing's points are measured upwards from the bottom edge.
    const auto flip = [this](qreal x, qreal y) { return QPointF(x, height() - y); };
    if (circleOpacity() > 0) {
        painter.setOpacity(circleOpacity());
        painter.setPen(Qt::NoPen);
        painter.setBrush(style::cleanerPanel::standard().checkCircle);
        // At a height of 47 the top is 47 - 1.5 - 44 = 1.5, which leaves the same margin of 1.5 on
        // all four sides.
        painter.drawEllipse(QRectF(1.5, height() - 1.5 - 44, 44, 44));
        // The check is drawn at full opacity, independent of the circle's fade.
        painter.setOpacity(1);
    }
    if (strokeEnd() > 0) {
        // At a height of 47 these become (11.5, 23.63), (20.07, 35.5) and (35.5, 14.5) in widget
        // coordinates: a short leg down, then a long one up.
        const QPointF points[] = {flip(11.5, 23.37), flip(20.07, 11.5), flip(35.5, 32.5)};
        const qreal first = QLineF(points[0], points[1]).length();
        const qreal second = QLineF(points[1], points[2]).length();
        // The progress is a share of the length of both legs together, so the pen does not change
        // pace at the corner. The legs are about 14.6 and 26.1 long; at 0.5 some 20.4 is drawn,
        // which is the whole first leg and 5.7 of the second, or 22 percent of it.
        qreal remaining = strokeEnd() * (first + second);
        QPainterPath path(points[0]);
        const QLineF firstLine(points[0], points[1]);
        path.lineTo(firstLine.pointAt(std::min(1.0, remaining / first)));
        // Zero or negative while the stroke is still on the first leg, and then the second is left
        // out.
        remaining -= first;
        if (remaining > 0)
            path.lineTo(QLineF(points[1], points[2]).pointAt(std::min(1.0, remaining / second)));
        painter.setPen(QPen(style::cleanerPanel::standard().checkMark, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

// Starts out worded for a clearing that succeeded, with the two extra labels hidden. showOutcome()
// sets the real result before the screen is shown.
CacheCleanerCompletedViewController::CacheCleanerCompletedViewController(QWidget* parent)
    : CacheCleanerBackgroundView(parent),
      m_doneButton(makeButton(QStringLiteral("doneButton"), QStringLiteral("Done"), this)),
      m_checkMarkView(new CheckMarkView(this))
{
    setObjectName(QStringLiteral("CacheCleanerCompletedViewController"));
    m_titleLabel = makeLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setText(QStringLiteral("Data Cleared"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel = makeLabel(this);
    m_failureLabel->setObjectName(QStringLiteral("failureLabel"));
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->hide();
    m_remarkLabel = makeLabel(this);
    m_remarkLabel->setObjectName(QStringLiteral("remarkLabel"));
    m_remarkLabel->setAlignment(Qt::AlignCenter);
    m_remarkLabel->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 38, 30);
    layout->addWidget(m_checkMarkView, 0, Qt::AlignHCenter);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_failureLabel);
    layout->addWidget(m_remarkLabel);
    layout->addStretch();
    layout->addWidget(m_doneButton, 0, Qt::AlignRight);
    connect(m_doneButton, &QAbstractButton::clicked, this, [this] {
        if (auto* delegate = m_delegate.get())
            delegate->doneSelected();
    });
}

// Sets each text and each visibility for both outcomes, so nothing of an earlier result remains
// when it is called again. A failure takes precedence: the remark is dropped then. Call it before
// measuring the screen, since hidden widgets take no room in the layout.
void CacheCleanerCompletedViewController::showOutcome(const ClearingFailure& failure, const QString& remark)
{
    m_titleLabel->setText(failure ? QStringLiteral("Data Not Cleared") : QStringLiteral("Data Cleared"));
    m_failureLabel->setText(failure.value_or(QString()));
    m_failureLabel->setVisible(failure.has_value());
    m_remarkLabel->setText(failure ? QString() : remark);
    m_remarkLabel->setVisible(!failure && !remark.isEmpty());
    // The check mark says it went: where it did not, the words say why.
    m_checkMarkView->setVisible(!failure);
}

// Builds all three screens at once and leaves only the prompt showing. The screens stay alive as
// long as the sheet, so the accessors never return null.
CacheCleanerContainerViewController::CacheCleanerContainerViewController(QWidget* parent)
    : CacheCleanerBackgroundView(parent),
      m_promptContainer(new QWidget(this)),
      m_completeContainer(new QWidget(this)),
      m_indicatorView(new CircularIndicatorView(this)),
      m_prompt(CacheCleanerViewController::instantiate(storyboard).release()),
      m_completed(CacheCleanerCompletedViewController::instantiate(storyboard).release())
{
    setAccessibleName(QStringLiteral("Clear Data"));
    setObjectName(QStringLiteral("CacheCleanerContainerViewController"));
    resize(promptSize);

    m_promptContainer->setObjectName(QStringLiteral("cacheCleanerPromptContainer"));
    platform::pinToSuperviewEdges(m_promptContainer);
    // release() left the prompt without an owner; from here on its Qt parent deletes it. The
    // result screen is handed over in the same way below.
    m_prompt->setParent(m_promptContainer);
    platform::pinToSuperviewEdges(m_prompt);
    // The class name is needed: both delegate bases bring in a weakReference(), and the bare name
    // would be ambiguous.
    m_prompt->setDelegate(CacheCleanerViewControllerDelegate::weakReference());

    m_completeContainer->setObjectName(QStringLiteral("cacheCleanerCompleteContainer"));
    platform::pinToSuperviewEdges(m_completeContainer);
    m_completed->setParent(m_completeContainer);
    platform::pinToSuperviewEdges(m_completed);
    m_completed->setDelegate(CacheCleanerCompletedControllerDelegate::weakReference());
    m_completeContainer->hide();

    m_indicatorView->setMessage(QStringLiteral("Clearing Data..."));
    m_indicatorView->setBackgroundIsHidden(true);
    platform::pinToSuperviewEdges(m_indicatorView);
    m_indicatorView->hide();
}

void CacheCleanerContainerViewController::setSiteService(std::shared_ptr<SiteService> siteService, int maximumWidth)
{
    m_prompt->setSiteService(std::move(siteService));
    // The service has to be set first, since the preferred width depends on the name. A preferred
    // 414 with a maximum of 800 gives 414; 900 with a maximum of 600 gives 600 and a shortened
    // name; a maximum of 300 still gives 380, because the lower bound wins.
    const int width = std::max(int(promptSize.width()), std::min(m_prompt->preferredWidth(), maximumWidth));
    m_prompt->fitToWidth(width);
    resize(width, promptSize.height());
}

CustomButton* CacheCleanerContainerViewController::defaultButton() const
{
    switch (m_stage) {
    case Stage::prompt:
        return m_prompt->currentSiteButton();
    case Stage::progress:
        return nullptr;
    case Stage::completed:
        return m_completed->doneButton();
    }
    return nullptr;
}

void CacheCleanerContainerViewController::showEvent(QShowEvent* event)
{
    CacheCleanerBackgroundView::showEvent(event);
    // The keyboard starts on the default button, so that Return presses it and Tab leaves it.
    if (CustomButton* button = defaultButton(); button && !button->hasFocus())
        button->setFocus(Qt::OtherFocusReason);
}

void CacheCleanerContainerViewController::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Key_Return is the main key and Key_Enter the one on the keypad; both count.
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key != Qt::Key_Escape && !isReturn) {
        CacheCleanerBackgroundView::keyPressEvent(event);
        return;
    }
    // Accepted before the stage is looked at, so that a key without effect during the clearing
    // does not travel on to the parent widget.
    event->accept();
    // The clearing cannot be called back: the sheet waits for it.
    if (m_stage == Stage::progress)
        return;
    if (key == Qt::Key_Escape) {
        if (m_stage == Stage::prompt)
            cancelSelected();
        else
            doneSelected();
        return;
    }
    // focusWidget() gives the child that last had the focus, which need not be a button and may be
    // hidden with an earlier screen. In those cases the default button is pressed. With the focus
    // on Cancel, Return therefore cancels.
    auto* button = qobject_cast<CustomButton*>(focusWidget());
    if (!button || !button->isVisible() || !isAncestorOf(button))
        button = defaultButton();
    if (button)
        button->click();
}

void CacheCleanerContainerViewController::showProgress()
{
    // Set before any fading starts, so Return and Escape are without effect from this moment,
    // while the prompt is still partly visible.
    m_stage = Stage::progress;
    m_indicatorView->startAnimating();
    QWidget* prompt = m_promptContainer;
    platform::animateViewAlpha(prompt, 0.0, switchMs, QEasingCurve::InOutQuad, [prompt] { prompt->hide(); });
    // Made transparent before it is shown, or the spinner would flash at full strength before
    // fading in.
    platform::setViewAlpha(m_indicatorView, 0.0);
    m_indicatorView->show();
    m_indicatorView->raise();
    platform::animateViewAlpha(m_indicatorView, 1.0, switchMs, QEasingCurve::InOutQuad);
}

void CacheCleanerContainerViewController::finishProgress(const ClearingFailure& failure)
{
    // The sheet may be gone by the time the fade ends. The failure is captured by value for the
    // same reason: the caller's reference does not live that long. The stage stays at progress
    // until then, so keys remain without effect during the fade.
    const QPointer<CacheCleanerContainerViewController> weakSelf(this);
    platform::animateViewAlpha(m_indicatorView, 0.0, spinnerFadeMs, QEasingCurve::InOutQuad, [weakSelf, failure] {
        if (!weakSelf)
            return;
        weakSelf->m_indicatorView->hide();
        weakSelf->showCompleted(failure);
    });
}

void CacheCleanerContainerViewController::showCompleted(const ClearingFailure& failure)
{
    // From here Escape means Done, and defaultButton() returns the Done button.
    m_stage = Stage::completed;
    // The engine empties the storage of the open pages only; that of every other site is deleted
    // from the disk at the next start, and until then a site opened again finds it.
    m_completed->showOutcome(failure, m_clearingAllSites ? QStringLiteral("Sites that are not open lose their stored data at the next start.")
                                                         : QString());
    platform::setViewAlpha(m_completeContainer, 0.0);
    m_completeContainer->show();
    m_completeContainer->raise();
    // The focus was last on a button of the prompt, which is hidden by now; Return and Tab are to
    // go on from Done.
    m_completed->doneButton()->setFocus(Qt::OtherFocusReason);
    platform::animateViewAlpha(m_completeContainer, 1.0, switchMs, QEasingCurve::InOutQuad);
    // The sheet grows about its top centre; a failure's words may need more room.
    const QRect from = isWindow() ? geometry() : QRect(pos(), size());
    // The sheet never becomes narrower: a prompt of 380 grows to 400, one of 520 stays at 520. The
    // height is then measured for this final width, after showOutcome() has set the texts.
    const int toWidth = std::max(int(completedSize.width()), from.width());
    const QSize to(toWidth, std::max(int(completedSize.height()), m_completed->heightForWidth(toWidth)));
    // The centre is fixed once, so rounding does not build up over the steps. With x = 100 and a
    // width of 380 it is 290; at the end, with a width of 400, x is 90, ten pixels further out on
    // each side. The y stays, so all the height is added below.
    const int centreX = from.x() + from.width() / 2;
    animateProgress(this, switchMs, [this, from, to, centreX](qreal t) {
        const int width = int(std::lround(from.width() + (to.width() - from.width()) * t));
        const int height = int(std::lround(from.height() + (to.height() - from.height()) * t));
        setGeometry(centreX - width / 2, from.y(), width, height);
    });
    if (!failure)
        m_completed->checkMarkView()->animate();
}

// Wraps finishProgress() so that the delegate may keep the completion for as long as the clearing
// takes. It does not keep the sheet alive, and calling it after the sheet is gone does nothing.
CacheCleanerContainerDelegate::Completion CacheCleanerContainerViewController::finishWhileAlive()
{
    const QPointer<CacheCleanerContainerViewController> weakSelf(this);
    return [weakSelf](const ClearingFailure& failure) {
        if (weakSelf)
            weakSelf->finishProgress(failure);
    };
}

void CacheCleanerContainerViewController::allSitesSelected()
{
    // Remembered for showCompleted(), which adds the remark about the next start only after
    // clearing all sites.
    m_clearingAllSites = true;
    showProgress();
    if (CacheCleanerContainerDelegate* delegate = m_delegate.get())
        delegate->clearAllSites(finishWhileAlive());
}

void CacheCleanerContainerViewController::currentSiteSelected()
{
    m_clearingAllSites = false;
    // The spinner has to be up before the delegate is asked, because the delegate may run the
    // completion before it returns, and finishProgress() fades out that very spinner.
    showProgress();
    if (CacheCleanerContainerDelegate* delegate = m_delegate.get())
        delegate->clearCurrentSite(finishWhileAlive());
}

void CacheCleanerContainerViewController::cancelSelected()
{
    // The delegate may dismiss the sheet during this call, so nothing of the sheet is touched
    // after it. The same goes for doneSelected().
    if (CacheCleanerContainerDelegate* delegate = m_delegate.get())
        delegate->cancel();
}

void CacheCleanerContainerViewController::doneSelected()
{
    if (CacheCleanerContainerDelegate* delegate = m_delegate.get())
        delegate->done();
}

} // namespace lumivast
