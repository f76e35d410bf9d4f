#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/platform/Bundle.h"
#include "LumivastStreamingAppKit/windows/CustomBorderedButton.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace lumivast {

namespace {

const StoryboardScene<OnBoardingWindowController> scene(QStringLiteral("OnBoarding"));

constexpr int kWindowWidth = 560;
constexpr int kWindowHeight = 340;
constexpr int kIconSize = 96;

QLabel* makeLabel(const QString& text, int pointSize, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

OnBoardingWindowController::OnBoardingWindowController()
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("OnBoardingWindow"));
    window->setWindowTitle(platform::Bundle::main().name());
    window->setFixedSize(kWindowWidth, kWindowHeight);
    window->setStyleSheet(QStringLiteral("#OnBoardingWindow { background-color: #1d1d20; } QLabel { color: white; }"));
    window->setAttribute(Qt::WA_StyledBackground);

    auto* icon = new QLabel(window);
    icon->setAlignment(Qt::AlignCenter);
    if (const std::optional<QImage> image = ImageAssets::main().image(QStringLiteral("lumivastStreaming")))
        icon->setPixmap(QPixmap::fromImage(*image).scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto* title = makeLabel(QStringLiteral("Welcome to %1").arg(platform::Bundle::main().name()), 18, true, window);
    auto* body = makeLabel(QStringLiteral("Your streaming sites in a window of their own, with picture-in-picture "
                                          "to keep watching while you work."),
                           12, false, window);

    auto* button = new CustomBorderedButton(window);
    button->setObjectName(QStringLiteral("getStartedButton"));
    button->setText(QStringLiteral("Get Started"));
    button->setFixedSize(180, 36);
    platform::PassthroughSubject<platform::Void> completed = m_onBoardingCompleteObserver;
    QObject::connect(button, &QAbstractButton::clicked, button, [completed]() mutable { completed.send(); });

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(48, 40, 48, 36);
    layout->setSpacing(14);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addStretch();
    layout->addWidget(button, 0, Qt::AlignHCenter);
    setWindow(window);
}

OnBoardingWindowController::~OnBoardingWindowController()
{
    if (QWidget* window = this->window())
        window->hide();
}

QAbstractButton* OnBoardingWindowController::getStartedButton() const
{
    QWidget* window = this->window();
    return window ? window->findChild<QAbstractButton*>(QStringLiteral("getStartedButton")) : nullptr;
}

void OnBoardingWindowController::close()
{
    if (QWidget* window = this->window())
        window->close();
}

} // namespace lumivast
