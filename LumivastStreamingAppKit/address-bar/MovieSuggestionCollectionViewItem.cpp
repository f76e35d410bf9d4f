/*
 * Lays out one film or series row and fills it from its view model. The constructor builds the
 * widgets and layouts once; configure() then writes the texts, poster and scores and subscribes to
 * changes of the saved titles. A click on the save chip only asks the view model to toggle, and
 * the chip is redrawn by updateSaveButton() when the change comes back through that subscription.
 * The watch control hands the title to the view model's delegate.
 */
#include "LumivastStreamingAppKit/address-bar/MovieSuggestionCollectionViewItem.h"

#include "LumivastStreamingAppKit/address-bar/MovieSuggestionButton.h"
#include "LumivastStreamingAppKit/address-bar/MovieSuggestionCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/address-bar/SuggestionRowLayout.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/platform/images/ImageViewLoading.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace lumivast {

namespace {

const QString savedImageName = QStringLiteral("bookmark_button");
const QString notSavedImageName = QStringLiteral("bookmark_border_button");
constexpr QSize chipIconSize{14, 14};

// Plain text keeps a title with characters such as < or & from being read as markup. The parent
// owns the label, so callers can keep a bare pointer.
QLabel* makeLabel(QWidget* parent, const QString& name, int pointSize, bool bold = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// Changes one role on a copy of the label's own palette, so its other colours stay as they were.
void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

QColor MovieSuggestionCollectionViewItem::movieColor()
{
    return style::movieSuggestion().movieBadge;
}

QColor MovieSuggestionCollectionViewItem::seriesColor()
{
    return style::movieSuggestion().seriesBadge;
}

QColor MovieSuggestionCollectionViewItem::savedColor()
{
    return style::movieSuggestion().saved;
}

// The two score stacks are the parents of their icon and rating labels, so they must be declared,
// and thereby built, before them. Reordering the members in the class would pass an uninitialised
// pointer as the parent.
MovieSuggestionCollectionViewItem::MovieSuggestionCollectionViewItem(QWidget* parent)
    : AutoSuggestionItem(parent)
    , m_posterImageView(new QLabel(this))
    , m_titleLabel(makeLabel(this, QStringLiteral("titleLabel"), 12, true))
    , m_releaseYearLabel(makeLabel(this, QStringLiteral("releaseYearLabel"), 10))
    , m_mediaTypeLabel(makeLabel(this, QStringLiteral("mediaTypeLabel"), 10, true))
    , m_rottenTomatoesStackView(new QWidget(this))
    , m_rottenTomatoesImageView(new QLabel(m_rottenTomatoesStackView))
    , m_rottenTomatoesRatingLabel(makeLabel(m_rottenTomatoesStackView, QStringLiteral("rottenTomatoesRatingLabel"), 11))
    , m_imdbStackView(new QWidget(this))
    , m_imdbRatingLabel(makeLabel(m_imdbStackView, QStringLiteral("imdbRatingLabel"), 11))
    , m_saveButton(new MovieSuggestionButton(this))
    , m_watchButton(new CustomClickButton(this))
{
    m_posterImageView->setObjectName(QStringLiteral("posterImageView"));
    m_posterImageView->setFixedSize(posterSize);
    // The pixmap is stretched to the fixed 40 by 56 box, whatever its own proportions.
    m_posterImageView->setScaledContents(true);
    // The poster's place shows while it loads, and for a title without one.
    const style::MovieSuggestionStyle& look = style::movieSuggestion();
    // The selector matches by object name, so the rule depends on the name given above; renaming
    // the label in one place only would lose the placeholder.
    style::apply(*m_posterImageView, style::SheetRule{.background = look.posterPlaceholder, .cornerRadius = look.posterCornerRadius},
                 QStringLiteral("QLabel#posterImageView"));
    m_rottenTomatoesStackView->setObjectName(QStringLiteral("rottenTomatoesStackView"));
    m_rottenTomatoesImageView->setObjectName(QStringLiteral("rottenTomatoesImageView"));
    m_rottenTomatoesImageView->setFixedSize(16, 16);
    m_imdbStackView->setObjectName(QStringLiteral("imdbStackView"));
    // Ignoring the width hint stops a long title from widening the row: the label takes what the
    // layout leaves, and the text is cut off there.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextColor(m_releaseYearLabel, look.releaseYear);

    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    // The chip shows an icon and no text, so the accessible name and the tooltip are what say its
    // purpose in words.
    m_saveButton->setAccessibleName(tr("Save"));
    m_saveButton->setToolTip(tr("Save"));
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setIconSize(chipIconSize);
    m_saveButton->setFixedSize(30, 24);
    connect(m_saveButton, &QAbstractButton::clicked, this, &MovieSuggestionCollectionViewItem::saveButtonClicked);

    m_watchButton->setObjectName(QStringLiteral("watchButton"));
    m_watchButton->setText(tr("Watch"));
    m_watchButton->setAccessibleName(tr("Watch"));
    m_watchButton->setCursor(Qt::PointingHandCursor);
    QPalette watchText = m_watchButton->palette();
    watchText.setColor(QPalette::ButtonText, look.watchTitle);
    m_watchButton->setPalette(watchText);
    connect(m_watchButton, &QAbstractButton::clicked, this, &MovieSuggestionCollectionViewItem::watchButtonClicked);

    auto* tomato = new QHBoxLayout(m_rottenTomatoesStackView);
    tomato->setContentsMargins(0, 0, 0, 0);
    tomato->setSpacing(4);
    tomato->addWidget(m_rottenTomatoesImageView, 0, Qt::AlignVCenter);
    tomato->addWidget(m_rottenTomatoesRatingLabel, 0, Qt::AlignVCenter);

    auto* imdb = new QHBoxLayout(m_imdbStackView);
    imdb->setContentsMargins(0, 0, 0, 0);
    imdb->setSpacing(4);
    QLabel* imdbName = makeLabel(m_imdbStackView, QStringLiteral("imdbName"), 9, true);
    imdbName->setText(QStringLiteral("IMDB"));
    // A plain tag of our own: the letters on the score's yellow.
    style::apply(*imdbName, look.scoreTag, QStringLiteral("QLabel"));
    // Fixed in both directions, the tag keeps to the size of its letters instead of stretching its
    // coloured background.
    imdbName->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    imdb->addWidget(imdbName, 0, Qt::AlignVCenter);
    imdb->addWidget(m_imdbRatingLabel, 0, Qt::AlignVCenter);

    auto* yearAndKind = new QHBoxLayout;
    yearAndKind->setSpacing(8);
    yearAndKind->addWidget(m_releaseYearLabel);
    yearAndKind->addWidget(m_mediaTypeLabel);
    yearAndKind->addStretch();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Equal stretches above and below keep the title and the year line together in the middle of
    // the row's height.
    texts->addStretch();
    texts->addWidget(m_titleLabel);
    texts->addLayout(yearAndKind);
    texts->addStretch();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(12);
    row->addWidget(m_posterImageView);
    // Only the texts have a stretch factor, so they take the spare width and push the scores and
    // controls to the far end.
    row->addLayout(texts, 1);
    row->addWidget(m_rottenTomatoesStackView);
    row->addWidget(m_imdbStackView);
    row->addWidget(m_saveButton);
    row->addWidget(m_watchButton);
}

// Returns false and changes nothing when the view model is of another kind. The media item can be
// dereferenced without a check because the view model's constructor has already read from it.
bool MovieSuggestionCollectionViewItem::configure(const std::shared_ptr<AutoSuggestionCellViewModel>& viewModel)
{
    const auto movie = std::dynamic_pointer_cast<MovieSuggestionCollectionViewItemViewModel>(viewModel);
    if (!movie)
        return false;
    const tavrin::MediaItem& item = *movie->mediaItem();

    const std::optional<platform::Url> poster = item.posterURL();
    platform::ImageViewOptions options;
    // Twice the poster's size, so 80 by 112 pixels, which keeps it sharp on a screen with two
    // device pixels per logical one.
    options.thumbnailPixelSize = posterSize * 2;
    platform::loadImage(m_posterImageView, poster ? std::optional<QUrl>(poster->toQUrl()) : std::nullopt, options);
    m_titleLabel->setText(item.title());
    const std::optional<qint64> year = item.releaseYear();
    // QString::number() puts in no thousands separator, so 1999 reads "1999" in every locale.
    // Without a year the label is emptied, which clears the year of an earlier title.
    m_releaseYearLabel->setText(year ? QString::number(*year) : QString());
    updateMediaType(item.mediaType());

    // Hiding the stack takes the icon and the text away together, and the row layout gives their
    // space to the title.
    m_rottenTomatoesStackView->setHidden(!movie->rottenTomatoesScore());
    showSuggestionRowIcon(m_rottenTomatoesImageView, movie->rottenTomatoesImage());
    m_rottenTomatoesRatingLabel->setText(movie->rottenTomatoesText());
    m_imdbStackView->setHidden(!movie->imdbScore());
    m_imdbRatingLabel->setText(movie->imdbText());

    followHighlight(movie->mouseInside);
    // The callback holds a QPointer instead of this: it turns null when the row is destroyed, so a
    // change that arrives later does nothing.
    const QPointer<MovieSuggestionCollectionViewItem> row(this);
    keepWhileShown(movie->bookmarkPersistenceState().observe([row](const platform::Void&) {
        if (row)
            row->updateSaveButton();
    }));
    // The subscription reports only later changes, so the chip's first state is drawn here. The
    // method reads viewModel(), not the argument, so viewModel() must already return the new one
    // at this point.
    updateSaveButton();
    return true;
}

void MovieSuggestionCollectionViewItem::updateMediaType(const QString& mediaType)
{
    if (mediaType == QLatin1String("movie")) {
        m_mediaTypeLabel->setText(tr("Movie"));
        setTextColor(m_mediaTypeLabel, movieColor());
    } else if (mediaType == QLatin1String("show")) {
        m_mediaTypeLabel->setText(tr("Series"));
        setTextColor(m_mediaTypeLabel, seriesColor());
    }
}

// Asks the view model for the saved state each time instead of flipping a flag, so the chip is
// right even when another row or screen made the change.
void MovieSuggestionCollectionViewItem::updateSaveButton()
{
    const auto movie = std::dynamic_pointer_cast<MovieSuggestionCollectionViewItemViewModel>(viewModel());
    if (!movie)
        return;
    const bool saved = !movie->isNotSaved();
    m_saveButton->setLayerBackgroundColor(saved ? std::optional<QColor>(savedColor()) : std::nullopt);
    m_saveButtonImageName = saved ? savedImageName : notSavedImageName;
    // The pixel ratio is read at each update, so the icon suits the screen the row is on at that
    // moment.
    const std::optional<QPixmap> icon = platform::vectorImage(m_saveButtonImageName, chipIconSize, devicePixelRatioF());
    // Without an image an empty icon is set, so the icon of the previous state does not linger.
    m_saveButton->setIcon(icon ? QIcon(*icon) : QIcon());
}

void MovieSuggestionCollectionViewItem::saveButtonClicked()
{
    if (const auto movie = std::dynamic_pointer_cast<MovieSuggestionCollectionViewItemViewModel>(viewModel()))
        movie->toggleSaved();
}

// The delegate is held weakly and looked up at each click, so a click after it has gone does
// nothing. The local shared pointer keeps the view model alive while openMedia() runs, even if the
// list drops its rows meanwhile.
void MovieSuggestionCollectionViewItem::watchButtonClicked()
{
    const auto movie = std::dynamic_pointer_cast<MovieSuggestionCollectionViewItemViewModel>(viewModel());
    if (!movie)
        return;
    if (MovieSuggestionCollectionViewItemViewModelDelegate* delegate = movie->delegate().get())
        delegate->openMedia(movie->mediaItem());
}

} // namespace lumivast
