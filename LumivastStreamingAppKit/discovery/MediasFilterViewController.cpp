/*
 * Builds the sheet of discovery filters in code and ties its controls to a shared view model.
 * Construction runs in a fixed order: controls and layout, then the genre grid, then the bindings
 * that write into the controls. A year entered or dragged goes from the control's signal to a
 * handler that writes a view model property, and the observers made in setupBindings carry it back
 * to the field and the knob. Years travel as text in the fields and properties, as qint64 in the
 * range checks and as int or double at the slider, so the helpers at the top bound the
 * conversions.
 */
#include "LumivastStreamingAppKit/discovery/MediasFilterViewController.h"

#include "LumivastStreamingAppKit/discovery/MediasFilterGenresCollectionViewitem.h"
#include "LumivastStreamingAppKit/platform/events/reactive/WidgetBindings.h"
#include "LumivastStreamingAppKit/widgets/CustomBorderedButton.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/DoubleSlider.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSize>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivast {

namespace {

// Works on a copy, since palette() gives a const reference, and sets two text roles so that one
// helper serves labels, radio buttons and check boxes, whichever of the two they draw with. The
// widget's other colours stay as they were.
void paintWhite(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, style::palette::text());
    palette.setColor(QPalette::ButtonText, style::palette::text());
    widget->setPalette(palette);
}

QLabel* makeSectionLabel(const QString& title, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    paintWhite(label);
    return label;
}

QLineEdit* makeYearField(const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAlignment(Qt::AlignCenter);
    return field;
}

// Room for a four-digit year and the field's frame and margins, 64 at the least.
int yearFieldWidth(const QLineEdit& field)
{
    // With digits 8 pixels wide the sum is 5 * 8 + 16 = 56 and the floor of 64 wins; with digits
    // of 12 pixels it is 76 and the field grows.
    return std::max(64, QFontMetrics(field.font()).horizontalAdvance(QStringLiteral("00000")) + 16);
}

// The button's title with room on either side, at least `least`.
QSize roomFor(const QAbstractButton& button, QSize least)
{
    const QSize needed = button.sizeHint();
    // Width and height are compared apart: a hint of 90 by 20 against a least of 84 by 22 gives 94
    // by 22. The title has to be set before the call, since the hint is read here once.
    return QSize(std::max(least.width(), needed.width() + 4), std::max(least.height(), needed.height()));
}

QRadioButton* makeRadioButton(const QString& title, const QString& name, QButtonGroup* group, QWidget* parent)
{
    auto* button = new QRadioButton(title, parent);
    button->setObjectName(name);
    paintWhite(button);
    // The group, not the parent, decides which buttons exclude one another. All five radio buttons
    // end up under one parent, where Qt's default would make them a single exclusive set, and
    // choosing a media type would uncheck the listing.
    group->addButton(button);
    return button;
}

CustomBorderedButton* makeBorderedButton(const QString& title, const QString& name, QWidget* parent)
{
    auto* button = new CustomBorderedButton(parent);
    button->setObjectName(name);
    button->setText(title);
    return button;
}

// The slider takes an int; a stored year far outside it must not wrap round.
int knobYear(qint64 year)
{
    // A year of 3000000000, say, becomes 2147483647, the far end of the int range.
    return int(std::clamp<qint64>(year, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The view model and the slider carry years as doubles, in which the largest 64-bit year rounds
// up to 2^63, one past what a qint64 holds: converting that back must saturate.
qint64 wholeYear(double year)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(year))
        return 0;
    if (year >= limit)
        return std::numeric_limits<qint64>::max();
    // Strictly less, unlike the upper test: -2^63 is itself a valid qint64, so only values under
    // it saturate. What passes both tests is cut toward zero, 1999.7 to 1999.
    if (year < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(year));
}

} // namespace

MediasFilterViewController::MediasFilterViewController(std::shared_ptr<MediasFilterViewControllerViewModel> viewModel,
                                                       QWidget* parent)
    : QWidget(parent), m_viewModel(std::move(viewModel))
{
    setObjectName(QStringLiteral("MediasFilterViewController"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so. The rule below selects by object name, so it must match the name set above, and
    // the children do not take the background.
    setAttribute(Qt::WA_StyledBackground);
    style::apply(*this, style::SheetRule{.background = style::palette::raisedBackground()}, QStringLiteral("#MediasFilterViewController"));
    // The order matters: the genre grid needs its container and the Clear All button, where its
    // Tab chain starts, and the bindings write to controls that must exist by then.
    buildControls();
    setupGenreCollectionView();
    setupBindings();
}

// Runs while the members are still alive, whereas QWidget deletes the child fields later. Naming
// this object as the receiver drops the lambda connections too, as it is their context object.
MediasFilterViewController::~MediasFilterViewController()
{
    // The fields go only after this sheet's part of the destruction, view model included: the
    // focus leaving one of them then (the sheet deleted while a year is being typed) would hand
    // its text to a view model that is gone.
    m_releaseYearFromTextField->disconnect(this);
    m_releaseYearUntilTextField->disconnect(this);
}

// Makes the controls, nests them in a scrolling page and connects their signals. It reads nothing
// from the view model: the handlers test for one when they run. Tab visits the controls in the
// order they are made, so moving one of the creation lines changes the keyboard order as well.
void MediasFilterViewController::buildControls()
{
    m_releaseYearFromTextField = makeYearField(QStringLiteral("releaseYearFromTextField"), this);
    m_releaseYearUntilTextField = makeYearField(QStringLiteral("releaseYearUntilTextField"), this);
    // The section's heading is not read with the fields and the slider under it.
    m_releaseYearFromTextField->setAccessibleName(QStringLiteral("Release year from"));
    m_releaseYearUntilTextField->setAccessibleName(QStringLiteral("Release year until"));
    m_doubleSlider = new DoubleSlider(this);
    m_doubleSlider->setObjectName(QStringLiteral("doubleSlider"));
    m_doubleSlider->setFixedHeight(20);
    m_doubleSlider->setMinimumWidth(240);

    m_genreCollectionView = new QWidget(this);
    m_genreCollectionView->setObjectName(QStringLiteral("genreCollectionView"));
    m_selectAllGenresButton = makeBorderedButton(QStringLiteral("Select All"), QStringLiteral("selectAllGenresButton"), this);
    m_clearSelectGernesButton = makeBorderedButton(QStringLiteral("Clear All"), QStringLiteral("clearSelectGernesButton"), this);

    m_imdbSlider = new QSlider(Qt::Horizontal, this);
    m_imdbSlider->setObjectName(QStringLiteral("imdbSlider"));
    m_imdbSlider->setAccessibleName(QStringLiteral("Minimum IMDb rating"));
    // With ten steps to the unit the range is 0 to 100, and a rating of 7.5 sits at position 75.
    // An arrow key moves it by 0.1 and a page step by 1, the distance between ticks. setupBindings
    // passes the same constant as its scale, so the two have to agree.
    m_imdbSlider->setRange(0, 10 * imdbSliderStepsPerUnit);
    m_imdbSlider->setSingleStep(1);
    m_imdbSlider->setPageStep(imdbSliderStepsPerUnit);
    m_imdbSlider->setTickInterval(imdbSliderStepsPerUnit);
    m_imdbSlider->setTickPosition(QSlider::TicksBelow);
    m_imdbSlider->setMinimumWidth(240);
    m_imdbLabel = new QLabel(this);
    m_imdbLabel->setObjectName(QStringLiteral("imdbLabel"));
    // The slider beside the label takes the spare width, so without a floor a shorter rating text
    // would make the slider change length.
    m_imdbLabel->setMinimumWidth(32);
    paintWhite(m_imdbLabel);

    m_fetchTypeGroup = new QButtonGroup(this);
    m_popularRadioButton = makeRadioButton(QStringLiteral("Popular"), QStringLiteral("popularRadioButton"), m_fetchTypeGroup, this);
    m_newMediaRadioButton = makeRadioButton(QStringLiteral("New"), QStringLiteral("newMediaRadioButton"), m_fetchTypeGroup, this);
    m_mediaTypeGroup = new QButtonGroup(this);
    m_allMediaTypesRadioButton =
        makeRadioButton(QStringLiteral("All"), QStringLiteral("allMediaTypesRadioButton"), m_mediaTypeGroup, this);
    m_movieTypeRadioButton =
        makeRadioButton(QStringLiteral("Movies"), QStringLiteral("movieTypeRadioButton"), m_mediaTypeGroup, this);
    m_tvShowTypeRadioButton =
        makeRadioButton(QStringLiteral("TV Shows"), QStringLiteral("tvShowTypeRadioButton"), m_mediaTypeGroup, this);

    m_userChannelsOnlyCheckbox = new QCheckBox(QStringLiteral("Only movies in my Channel"), this);
    m_userChannelsOnlyCheckbox->setObjectName(QStringLiteral("userChannelsOnlyCheckbox"));
    paintWhite(m_userChannelsOnlyCheckbox);

    auto* years = new QHBoxLayout;
    years->setSpacing(12);
    years->addWidget(m_releaseYearFromTextField);
    years->addWidget(m_doubleSlider, 1);
    years->addWidget(m_releaseYearUntilTextField);

    auto* genreHeader = new QHBoxLayout;
    genreHeader->addWidget(makeSectionLabel(QStringLiteral("Genres"), this));
    genreHeader->addStretch(1);
    genreHeader->addWidget(m_selectAllGenresButton);
    genreHeader->addWidget(m_clearSelectGernesButton);

    auto* rating = new QHBoxLayout;
    rating->setSpacing(12);
    rating->addWidget(m_imdbSlider, 1);
    rating->addWidget(m_imdbLabel);

    auto* listing = new QHBoxLayout;
    listing->setSpacing(16);
    listing->addWidget(m_popularRadioButton);
    listing->addWidget(m_newMediaRadioButton);
    listing->addStretch(1);

    auto* mediaTypes = new QHBoxLayout;
    mediaTypes->setSpacing(16);
    mediaTypes->addWidget(m_allMediaTypesRadioButton);
    mediaTypes->addWidget(m_movieTypeRadioButton);
    mediaTypes->addWidget(m_tvShowTypeRadioButton);
    mediaTypes->addStretch(1);

    auto* content = new QVBoxLayout;
    content->setSpacing(8);
    content->addWidget(makeSectionLabel(QStringLiteral("Release Year"), this));
    content->addLayout(years);
    content->addSpacing(10);
    content->addLayout(genreHeader);
    content->addWidget(m_genreCollectionView, 0, Qt::AlignLeft);
    content->addSpacing(10);
    content->addWidget(makeSectionLabel(QStringLiteral("Minimum IMDb Rating"), this));
    content->addLayout(rating);
    content->addSpacing(10);
    content->addWidget(makeSectionLabel(QStringLiteral("Show"), this));
    content->addLayout(listing);
    content->addSpacing(10);
    content->addWidget(makeSectionLabel(QStringLiteral("Media Type"), this));
    content->addLayout(mediaTypes);
    content->addSpacing(10);
    content->addWidget(m_userChannelsOnlyCheckbox);

    // The controls keep their width in the middle of a wide selector. The sheet is given the
    // selector's page, however short: a layout squeezed below its controls' heights would lay
    // them over one another (and a click meant for one would land on another), so they scroll.
    // As wide as its widest row, the genres' grid as a rule.
    auto* column = new QWidget;
    // Installing the layout moves the controls in it from the sheet to the column as their parent.
    // The member pointers stay good, and the focus handler below can find the controls as
    // descendants of the page.
    column->setLayout(content);
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("filterSheetPage"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 24, 24, 24);
    pageLayout->addWidget(column, 0, Qt::AlignHCenter);
    // Takes the height left over, so the column stays at the top of a tall page instead of being
    // spread over it.
    pageLayout->addStretch(1);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("filterSheetScrollArea"));
    // It follows the keyboard through the controls; a Tab stop of its own would ring the whole sheet.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page fills the viewport, which lets the column be centred in a wide sheet, but it is not
    // squeezed below its minimum size: past that point the scroll bars appear.
    m_scrollArea->setWidgetResizable(true);
    // setWidget below turns on the page's background filling, so the page is named here along with
    // the scroll area; otherwise it could cover the sheet's own background.
    style::clearBackground(*m_scrollArea, QStringLiteral("#filterSheetScrollArea, #filterSheetPage"));

    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->setWidget(page);
    // The scroll area brings a control into view only when Tab moves between its own controls;
    // one reached from the toolbar's buttons, or given the keyboard, would stay out of sight.
    connect(qApp, &QApplication::focusChanged, m_scrollArea, [area = m_scrollArea](QWidget*, QWidget* now) {
        // The new focus widget is null when the application loses the keyboard, and the toolbar's
        // buttons lie outside the page; neither causes a scroll. The scroll area is the
        // connection's context, so the application-wide signal stops calling this once the area is
        // deleted.
        if (now && area->widget() && area->widget()->isAncestorOf(now))
            area->ensureWidgetVisible(now);
    });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scrollArea);

    connect(m_selectAllGenresButton, &QAbstractButton::clicked, this, &MediasFilterViewController::selectAllGenreButtonClicked);
    connect(m_clearSelectGernesButton, &QAbstractButton::clicked, this, &MediasFilterViewController::clearAllGenreButtonClicked);
    connect(m_doubleSlider, &DoubleSlider::action, this, &MediasFilterViewController::doubleSliderDidChange);
    // editingFinished comes on Return and on loss of focus, not on each keystroke or on setText. A
    // half-typed 19 is therefore not checked on the way to 1999, and the texts written by the
    // observers do not come back through here.
    connect(m_releaseYearFromTextField, &QLineEdit::editingFinished, this,
            [this] { releaseYearFromTextDidChange(m_releaseYearFromTextField->text()); });
    connect(m_releaseYearUntilTextField, &QLineEdit::editingFinished, this,
            [this] { releaseYearUntilTextDidChange(m_releaseYearUntilTextField->text()); });
    // clicked is emitted for a user's choice but not for setChecked, so checking a button from
    // code does not write its value back to the view model.
    connect(m_popularRadioButton, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->mediasFilterFetchType().setValue(DiscoverableMediaFetchType::popular);
    });
    connect(m_newMediaRadioButton, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->mediasFilterFetchType().setValue(DiscoverableMediaFetchType::newMedias);
    });
    connect(m_allMediaTypesRadioButton, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->mediasType().setValue(tavrin::MediaType::all);
    });
    connect(m_movieTypeRadioButton, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->mediasType().setValue(tavrin::MediaType::movie);
    });
    connect(m_tvShowTypeRadioButton, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->mediasType().setValue(tavrin::MediaType::tvshows);
    });
}

// Gives each genre a cell with its own view model. Without a view model the count is 0 and the
// grid stays empty, but fitToFont still sizes the year fields and buttons. It can run only once
// per sheet, as Qt does not replace a layout already installed on the container.
void MediasFilterViewController::setupGenreCollectionView()
{
    auto* grid = new QGridLayout(m_genreCollectionView);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(genreSpacing);
    grid->setVerticalSpacing(genreSpacing);
    const int count = m_viewModel ? m_viewModel->numberOfGenres() : 0;
    for (int item = 0; item < count; ++item) {
        auto* cell = new MediasFilterGenresCollectionViewitem(m_genreCollectionView);
        cell->setViewModel(m_viewModel->makeGenreCellViewModel(item));
        // Cells fill row by row: with three columns, item 7 goes to row 7 / 3 = 2 and column 7 % 3
        // = 1.
        grid->addWidget(cell, item / genreColumns, item % genreColumns);
        m_genreItems.append(cell);
    }
    // Tab reaches the genres where they stand, after the genres' buttons and before the rating;
    // made last, they would come after every other control of the sheet.
    QWidget* before = m_clearSelectGernesButton;
    for (MediasFilterGenresCollectionViewitem* cell : std::as_const(m_genreItems)) {
        // Each call puts the second widget right after the first, so the chain grows from Clear
        // All through the genres in order, and the last one leads on to the control that used to
        // follow Clear All.
        QWidget::setTabOrder(before, cell->mediasFilterGenre());
        before = cell->mediasFilterGenre();
    }
    fitToFont();
}

// Reads the font metrics as they are at the call and turns them into fixed sizes. It has to run
// after the cells are in m_genreItems: a cell added later would keep its own size, and the fixed
// grid would not make room for it.
void MediasFilterViewController::fitToFont()
{
    m_releaseYearFromTextField->setFixedWidth(yearFieldWidth(*m_releaseYearFromTextField));
    m_releaseYearUntilTextField->setFixedWidth(yearFieldWidth(*m_releaseYearUntilTextField));
    for (CustomBorderedButton* button : {m_selectAllGenresButton, m_clearSelectGernesButton})
        button->setFixedSize(roomFor(*button, QSize(84, 22)));

    // A column as wide as its longest name (140 at the least), a row as high as its tallest box:
    // three columns of the widest name would not fit a selector at a large font.
    for (MediasFilterGenresCollectionViewitem* cell : std::as_const(m_genreItems))
        cell->setFixedSize(cell->mediasFilterGenre()->sizeHint().expandedTo(
            QSize(MediasFilterGenresCollectionViewitem::itemWidth, MediasFilterGenresCollectionViewitem::itemHeight)));
    // Every genre shows; the grid never scrolls.
    if (QLayout* grid = m_genreCollectionView->layout()) {
        // Fixing the cells' sizes leaves the layout out of date. Activating it brings it up to
        // date before its hint becomes the fixed size of the container.
        grid->activate();
        m_genreCollectionView->setFixedSize(grid->sizeHint());
    }
}

void MediasFilterViewController::setupBindings()
{
    if (!m_viewModel)
        return;
    MediasFilterViewControllerViewModel& viewModel = *m_viewModel;
    // The stored texts are shown as they are, because the observers further down pass over a text
    // that is no number. The slider's bounds go in before those observers move a knob.
    m_releaseYearFromTextField->setText(viewModel.releaseYearFrom().value());
    m_releaseYearUntilTextField->setText(viewModel.releaseYearUntil().value());
    m_doubleSlider->setMinValue(viewModel.minimumYear());
    m_doubleSlider->setMaxValue(viewModel.maximumYear());

    m_disposeBag.add(platform::bindEnabled(viewModel.isClearAllButtonEnabled(), m_clearSelectGernesButton));
    m_disposeBag.add(platform::bindEnabled(viewModel.isSelectAllButtonEnabled(), m_selectAllGenresButton));
    // Both listing buttons watch the same property through a comparison of their own. Qt ignores
    // setChecked(false) on the checked button of an exclusive group, so in a change from popular
    // to new it is the true sent to the other button that moves the mark.
    m_disposeBag.add(platform::bindChecked(
        viewModel.mediasFilterFetchType().map([](DiscoverableMediaFetchType type) { return type == DiscoverableMediaFetchType::popular; }),
        m_popularRadioButton));
    m_disposeBag.add(platform::bindChecked(
        viewModel.mediasFilterFetchType().map([](DiscoverableMediaFetchType type) { return type == DiscoverableMediaFetchType::newMedias; }),
        m_newMediaRadioButton));
    // Tied both ways, like the check box below, which is why buildControls connects no handler for
    // either of them.
    m_disposeBag.add(platform::bidirectionalBind(viewModel.imdbRatingSliderValue(), m_imdbSlider, imdbSliderStepsPerUnit));
    m_disposeBag.add(platform::bindText(viewModel.imdbRatingText(), m_imdbLabel));
    m_disposeBag.add(platform::bidirectionalBind(viewModel.userChannelsResultsOnly(), m_userChannelsOnlyCheckbox));

    // An accepted year goes into its field and onto its knob; the view model has checked it
    // against its own rules already, these are the bounds the controls offer.
    m_disposeBag.add(viewModel.releaseYearFrom().compactMap(yearNumber).observe([this](qint64 year) {
        // The other end is read when the value arrives, not when the binding is made. With a
        // minimum of 1950 and an end of 2020, 1999 and 2020 pass, while 1940 and 2021 leave the
        // field and the knob as they are. If the end is no number there is nothing to compare
        // with, and the new start is not shown.
        const std::optional<qint64> until = yearNumber(m_viewModel->releaseYearUntil().value());
        if (!until || *until < year || year < wholeYear(m_viewModel->minimumYear()))
            return;
        m_releaseYearFromTextField->setText(QString::number(year));
        m_doubleSlider->setFirstValue(knobYear(year));
    }));
    m_disposeBag.add(viewModel.releaseYearUntil().compactMap(yearNumber).observe([this](qint64 year) {
        // The mirror of the observer above: the start is the lower bound and maximumYear the upper
        // one, both included, so a range of a single year is allowed.
        const std::optional<qint64> from = yearNumber(m_viewModel->releaseYearFrom().value());
        if (!from || year < *from || year > wholeYear(m_viewModel->maximumYear()))
            return;
        m_releaseYearUntilTextField->setText(QString::number(year));
        m_doubleSlider->setSecondValue(knobYear(year));
    }));

    // One property drives the three buttons, and as each comparison names a different type, at
    // most one of them is told true.
    m_disposeBag.add(platform::bindChecked(
        viewModel.mediasType().map([](tavrin::MediaType type) { return type == tavrin::MediaType::all; }),
        m_allMediaTypesRadioButton));
    m_disposeBag.add(platform::bindChecked(
        viewModel.mediasType().map([](tavrin::MediaType type) { return type == tavrin::MediaType::movie; }),
        m_movieTypeRadioButton));
    m_disposeBag.add(platform::bindChecked(
        viewModel.mediasType().map([](tavrin::MediaType type) { return type == tavrin::MediaType::tvshows; }),
        m_tvShowTypeRadioButton));
}

// Returns a button without a parent, so the caller has to give it an owner; the three getters
// below put it in an OwnedWidget. The title is set before the size is worked out, and the width
// passed in is only a floor: a longer title widens the button. With the sheet as receiver, the
// click connection ends when the sheet is deleted.
CustomHiglightButton* MediasFilterViewController::makeToolbarButton(const QString& title,
                                                                    void (MediasFilterViewController::*action)(), int width)
{
    auto* button = new CustomHiglightButton;
    button->setText(title);
    button->setFixedSize(roomFor(*button, QSize(width, 30)));
    connect(button, &QAbstractButton::clicked, this, action);
    return button;
}

CustomHiglightButton* MediasFilterViewController::cancelButton()
{
    // The button is made only while the holder is empty, so repeated calls give the same one and
    // its click stays connected once. The holder keeps ownership; callers must not delete what
    // they get. Reset and Apply below work the same way.
    if (!m_cancelButton.get()) {
        m_cancelButton.reset(makeToolbarButton(QStringLiteral("Cancel"), &MediasFilterViewController::cancelButtonClicked, 80));
        m_cancelButton.get()->setObjectName(QStringLiteral("cancelButton"));
    }
    return m_cancelButton.get();
}

CustomHiglightButton* MediasFilterViewController::resetButton()
{
    if (!m_resetButton.get()) {
        m_resetButton.reset(makeToolbarButton(QStringLiteral("Reset"), &MediasFilterViewController::resetButtonClicked, 70));
        m_resetButton.get()->setObjectName(QStringLiteral("resetButton"));
    }
    return m_resetButton.get();
}

CustomHiglightButton* MediasFilterViewController::applyButton()
{
    if (!m_applyButton.get()) {
        m_applyButton.reset(makeToolbarButton(QStringLiteral("Apply"), &MediasFilterViewController::applyButtonClicked, 70));
        m_applyButton.get()->setObjectName(QStringLiteral("applyButton"));
    }
    return m_applyButton.get();
}

QList<QAbstractButton*> MediasFilterViewController::leftBarButtonItems() const
{
    // The interface asks for the items through a const method, yet the getter may have to make the
    // button first. The cast is well defined as long as the sheet itself was not created as a
    // const object.
    auto* self = const_cast<MediasFilterViewController*>(this);
    return {self->cancelButton()};
}

QList<QAbstractButton*> MediasFilterViewController::rightBarButtonItems() const
{
    auto* self = const_cast<MediasFilterViewController*>(this);
    return {self->resetButton(), self->applyButton()};
}

void MediasFilterViewController::cancelButtonClicked()
{
    // Nothing here hides or deletes the sheet; that is left to whoever the view model tells.
    if (m_viewModel)
        m_viewModel->cancelMediasFilter();
}

void MediasFilterViewController::resetButtonClicked()
{
    if (m_viewModel)
        m_viewModel->resetMediasFilter();
}

void MediasFilterViewController::applyButtonClicked()
{
    if (m_viewModel)
        m_viewModel->applyMediasFilter();
}

bool MediasFilterViewController::dismissOnEscape()
{
    // The result is true even without a view model, when the call above it has done nothing.
    cancelButtonClicked();
    return true;
}

void MediasFilterViewController::keyPressEvent(QKeyEvent* event)
{
    // The Enter key of the numeric pad carries KeypadModifier, so that bit is masked out first.
    // With any other modifier, Ctrl+Return for one, the switch gets Key_unknown and the key takes
    // the default branch.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (plain ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Escape:
        // Accepted before the action, so neither the event nor the sheet has to be touched after a
        // dismissal returns.
        event->accept();
        dismissOnEscape();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // A line edit emits editingFinished on Return before the key travels up to its parents, so
        // a typed year has been through its handler by the time Apply runs.
        applyButtonClicked();
        return;
    default:
        // The base class ignores the key, which lets it go on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

void MediasFilterViewController::selectAllGenreButtonClicked()
{
    // The cells are not touched from here: the change goes through the view model alone, which
    // also supplies the enabled state of this button and of Clear All.
    if (m_viewModel)
        m_viewModel->setAllGenresSelected(true);
}

void MediasFilterViewController::clearAllGenreButtonClicked()
{
    if (m_viewModel)
        m_viewModel->setAllGenresSelected(false);
}

void MediasFilterViewController::doubleSliderDidChange()
{
    if (!m_viewModel)
        return;
    // Both ends are written though a drag may move one knob only. The slider's fractions are cut
    // off on the way, so a knob at 1999.7 stores the text 1999.
    m_viewModel->releaseYearFrom().setValue(QString::number(wholeYear(m_doubleSlider->firstValue())));
    m_viewModel->releaseYearUntil().setValue(QString::number(wholeYear(m_doubleSlider->secondValue())));
    // Has to come after both writes. Leaving a field hands over its text, and before the observers
    // have replaced it that would be the year typed earlier, which could undo the drag.
    endYearEditing();
}

// clearFocus makes the field emit editingFinished at once, so the matching text handler runs
// inside this call. Only one widget can have the focus, hence the else.
void MediasFilterViewController::endYearEditing()
{
    // The field's text was just written from the slider; leaving it hands over that text.
    if (m_releaseYearFromTextField->hasFocus())
        m_releaseYearFromTextField->clearFocus();
    else if (m_releaseYearUntilTextField->hasFocus())
        m_releaseYearUntilTextField->clearFocus();
}

void MediasFilterViewController::releaseYearFromTextDidChange(const QString& text)
{
    if (!m_viewModel)
        return;
    // The start can be judged only against a numeric end. If either is no number the handler
    // returns without storing anything or changing the field.
    const std::optional<qint64> until = yearNumber(m_viewModel->releaseYearUntil().value());
    const std::optional<qint64> year = yearNumber(text);
    if (!until || !year)
        return;
    // With a minimum of 1950 and an end of 2020, 1950 and 2020 are both stored, while 2021 puts
    // the last stored start back into the field. A stored text returns through the observer in
    // setupBindings, which writes it to the field as a plain number and moves the knob.
    if (*year >= wholeYear(m_viewModel->minimumYear()) && *until >= *year)
        m_viewModel->releaseYearFrom().setValue(text);
    else
        m_releaseYearFromTextField->setText(m_viewModel->releaseYearFrom().value());
}

void MediasFilterViewController::releaseYearUntilTextDidChange(const QString& text)
{
    if (!m_viewModel)
        return;
    // The same steps for the other end, with the stored start as the lower bound.
    const std::optional<qint64> from = yearNumber(m_viewModel->releaseYearFrom().value());
    const std::optional<qint64> year = yearNumber(text);
    if (!from || !year)
        return;
    // With a start of 1999 and a maximum of 2025, both of those years are accepted; 1998 and 2026
    // are refused and the stored end is shown again.
    if (*year >= *from && *year <= wholeYear(m_viewModel->maximumYear()))
        m_viewModel->releaseYearUntil().setValue(text);
    else
        m_releaseYearUntilTextField->setText(m_viewModel->releaseYearUntil().value());
}

} // namespace lumivast
