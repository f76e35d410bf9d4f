/*
 * Builds the search field and joins it to its results window. The constructor lays out the capsule
 * and the field, then viewDidLoad() styles the field, makes the view model and the window
 * controller, and starts filtering the field's events. From then on a key press reaches
 * eventFilter() before the field does; handleResultsKey() decides from the state of the results
 * window whether the key is taken, and what is not taken goes on to the field.
 */
#include "LumivastStreamingAppKit/address-bar/SearchTextFieldViewController.h"

#include "LumivastStreamingAppKit/address-bar/AutocompleteViewController.h"
#include "LumivastStreamingAppKit/address-bar/AutocompleteViewModel.h"
#include "LumivastStreamingAppKit/address-bar/AutocompleteWindowController.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>

namespace lumivast {

namespace {

const StoryboardScene<SearchTextFieldViewController> scene(QStringLiteral("Autocomplete"));

// A frame with a white border whose corners are half its height round, whatever its size.
class CapsuleView : public QWidget {
public:
    explicit CapsuleView(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const style::SearchFieldStyle& look = style::searchField();
        painter.setPen(QPen(look.outline, look.outlineWidth));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so the half-pixel inset keeps a 1-wide line inside the
        // widget: at height 32 the frame runs from 0.5 to 31.5.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // At height 32 this is 16, just over half of the 31-high frame; Qt limits it to that half,
        // so the ends are full semicircles.
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(frame, radius, radius);
    }
};

} // namespace

SearchTextFieldViewController::SearchTextFieldViewController(QWidget* parent, ClientMaker makeClient)
    : QWidget(parent), m_searchTextFieldContainerView(new CapsuleView(this)), m_searchTextField(new AutocompletableTextField)
{
    setObjectName(QStringLiteral("SearchTextFieldViewController"));
    m_searchTextFieldContainerView->setObjectName(QStringLiteral("searchTextFieldContainerView"));
    m_searchTextFieldContainerView->setFixedHeight(fieldHeight);
    m_searchTextFieldContainerView->setMaximumWidth(maximumFieldWidth);
    m_searchTextField->setObjectName(QStringLiteral("searchTextField"));

    auto* inside = new QHBoxLayout(m_searchTextFieldContainerView);
    // Half the height, 16, at either side keeps the text clear of the rounded ends.
    inside->setContentsMargins(fieldHeight / 2, 0, fieldHeight / 2, 0);
    inside->addWidget(m_searchTextField);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    // At 100 against 1 and 1 the capsule takes about 98 % of the width until it reaches its
    // maximum; the equal stretches then share the rest and centre it.
    layout->addWidget(m_searchTextFieldContainerView, 100);
    layout->addStretch(1);

    viewDidLoad(makeClient);
}

SearchTextFieldViewController::~SearchTextFieldViewController() = default;

void SearchTextFieldViewController::viewDidLoad(const ClientMaker& makeClient)
{
    m_searchTextField->setFrame(false);
    // The macOS focus ring would otherwise draw a second outline inside the capsule.
    m_searchTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_searchTextField->palette();
    const style::SearchFieldStyle& look = style::searchField();
    palette.setColor(QPalette::Base, look.fieldBase);
    palette.setColor(QPalette::Text, look.text);
    palette.setColor(QPalette::PlaceholderText, look.placeholder);
    m_searchTextField->setPalette(palette);
    m_searchTextField->setAutoFillBackground(false);
    QFont font = m_searchTextField->font();
    font.setPixelSize(15);
    m_searchTextField->setFont(font);
    m_searchTextField->setPlaceholderText(QStringLiteral("Search for movies or copy URL"));
    m_searchTextField->setAccessibleName(QStringLiteral("Address"));
    m_searchTextField->setAccessibleDescription(m_searchTextField->placeholderText());

    // A repeated call would only restyle the field: the controller, its view model and the event
    // filter are set up once.
    if (m_autocompleteWindowController)
        return;
    auto viewModel = std::make_shared<AutocompleteViewModel>(
        m_searchTextField, makeClient ? makeClient() : AutocompleteViewModel::standardClient());
    m_autocompleteWindowController = AutocompleteWindowController::instantiate(QStringLiteral("Autocomplete"));
    m_autocompleteWindowController->setViewModel(std::move(viewModel));
    m_searchTextField->installEventFilter(this);
}

bool SearchTextFieldViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The type test comes before the cast, which is valid only for key events. Returning true
    // keeps the key from the field.
    if (watched == m_searchTextField && event->type() == QEvent::KeyPress && handleResultsKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool SearchTextFieldViewController::handleResultsKey(int key)
{
    AutocompleteWindowController* controller = m_autocompleteWindowController.get();
    // The window is asked for only once loaded; with none, or a hidden one, all keys stay with the
    // field.
    AutocompleteWindow* results = controller && controller->isWindowLoaded() ? controller->autocompleteWindow() : nullptr;
    if (!results || !results->isVisible())
        return false;
    if (key == Qt::Key_Escape) {
        controller->cancelSuggestions();
        return true;
    }
    AutocompleteViewController* content = controller->autocompleteViewController();
    // False, also when there is no content controller, lets the key go on to the field.
    return content && content->handleKey(key);
}

} // namespace lumivast
