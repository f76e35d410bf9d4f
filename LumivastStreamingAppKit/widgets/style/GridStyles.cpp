#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QWidget>

namespace lumivast::style {

namespace {

constexpr int kBold = 700;

} // namespace

// ---- The catalogue's pages

const CatalogueHomeStyle& catalogueHome()
{
    static const CatalogueHomeStyle look{.page = grey(23), .channelStrip = pageBackground()};
    return look;
}

const CatalogueGridStyle& catalogueGrid()
{
    static const CatalogueGridStyle look{.arrowGround = grey(33),
                                         .arrow = {.normal = {.background = grey(33), .border = Border{}}, .pressed = SheetRule{.background = grey(45)}},
                                         .message = {.text = grey(185)},
                                         .filterIcon = grey(185),
                                         .filterOn = QColor(0x34, 0x56, 0xd4)};
    return look;
}

namespace tile {

const PosterTileStyle& popular()
{
    static const PosterTileStyle look{.posterPlaceholder = tileBackground(), .title = {.text = grey(220)}};
    return look;
}

const PosterTileStyle& discoverable()
{
    static const PosterTileStyle look{.posterPlaceholder = tileBackground(),
                                      .title = {.text = bodyText()},
                                      .saveChipBackground = gray().darker(250),
                                      .savedChip = savedAccent(),
                                      .unsavedChip = QColor(0x2a, 0x2a, 0x2a)};
    return look;
}

} // namespace tile

const ClipTileStyle& clipTile()
{
    static const ClipTileStyle look{.stillPlaceholder = QColor(0x37, 0x36, 0x38), .playMarkFill = QColor(26, 26, 26, 153), .playMarkRing = white()};
    return look;
}

SheetRule playMark(const ClipTileStyle& style, int side)
{
    return {.background = style.playMarkFill, .border = Border{1, style.playMarkRing}, .cornerRadius = side / 2};
}

QColor clipPlayerBackground()
{
    return videoBackground();
}

const TitlePageStyle& titlePage()
{
    static const TitlePageStyle look{.background = QColor(0x1c, 0x1c, 0x1e),
                                     .posterPlaceholder = QColor(0x2a, 0x2a, 0x2c),
                                     .title = text(),
                                     .season = QColor(0xe0, 0xe0, 0xe0),
                                     .description = QColor(0xb0, 0xb0, 0xb0),
                                     .synopsis = QColor(0xe8, 0xe8, 0xe8),
                                     .scoreSite = QColor(0xb0, 0xb0, 0xb0),
                                     .failure = QColor(0xe0, 0xe0, 0xe0),
                                     .icon = white(),
                                     .arrowFill = QColor(10, 10, 10),
                                     .arrowShadow = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.95f),
                                     .scoreText = text(),
                                     .scoreHover = QColor(31, 31, 36),
                                     .savedChip = QColor(0x40, 0x41, 0x40),
                                     .watchButton = savedAccent()};
    return look;
}

ButtonSheet titleScore(const TitlePageStyle& style, bool hovered)
{
    return {.normal = {.text = style.scoreText,
                       .background = hovered ? style.scoreHover : clear(),
                       .border = Border{},
                       .cornerRadius = style.scoreCornerRadius,
                       .padding = style.scorePadding}};
}

QColor filterSheetBackground()
{
    return sheetBackground();
}

// ---- Local files, recents and saved media

const FilesStyle& files()
{
    // The greys of a missing folder's name and of a detail line still read at 4.5:1 on the dialog.
    static const FilesStyle look{.title = white(),
                                 .missingTitle = secondaryText(),
                                 .detail = secondaryText(),
                                 .deleteFill = grey(51),
                                 .deleteTitle = white(),
                                 .hover = grey(35),
                                 .pressed = grey(58),
                                 .dialogBackground = grey(40)};
    return look;
}

const HistoryRowStyle& historyRow()
{
    static const HistoryRowStyle look{.primary = {.text = text(), .fontPixelSize = 13},
                                      .secondary = {.text = secondaryText(), .fontPixelSize = 12},
                                      .deleteButton = {.normal = {.background = grey(51), .border = Border{}, .cornerRadius = 4},
                                                       .pressed = SheetRule{.background = grey(80)}},
                                      .row = {.resting = clear(), .hover = grey(35), .pressed = grey(58)}};
    return look;
}

const TabSelectorStyle& tabSelector()
{
    static const TabSelectorStyle look{.box = grey(151), .separator = grey(80), .selected = grey(85), .hover = grey(51)};
    return look;
}

const RecentSitesStyle& recentSites()
{
    static const RecentSitesStyle look{.rowSelected = QColor::fromRgbF(0.431f, 0.431f, 0.435f, 0.8f),
                                       .rowMenu = QColor::fromRgbF(0.11f, 0.396f, 0.812f, 1.0f),
                                       .rowHover = QColor::fromRgbF(0.431f, 0.431f, 0.435f, 0.2f),
                                       .text = text(),
                                       // The desktop's named greys, as fractions of white.
                                       .siteTile = {.resting = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3),
                                                    .hover = QColor::fromRgbF(0.5f, 0.5f, 0.5f),
                                                    .pressed = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3)}};
    return look;
}

const RecentsStyle& recents()
{
    static const RecentsStyle look{.background = sheetBackground(),
                                   .header = {.text = text(), .fontPixelSize = 14, .fontWeight = kBold},
                                   .empty = {.text = secondaryText(), .fontPixelSize = 15}};
    return look;
}

const SavedMediaStyle& savedMedia()
{
    static const SavedMediaStyle look{.tileTitle = {.text = text(), .fontPixelSize = 12},
                                      .deleteButton = {.normal = {.background = QColor(0x28, 0x28, 0x2a), .border = Border{}, .cornerRadius = 11}},
                                      .message = {.text = secondaryText(), .fontPixelSize = 13},
                                      .sectionTitle = {.text = text(), .fontPixelSize = 13, .fontWeight = kBold, .letterSpacing = 1},
                                      .divider = QColor(0x34, 0x34, 0x34)};
    return look;
}

QColor posterVeil(qreal shown)
{
    return QColor::fromRgbF(0, 0, 0, float(1 - shown));
}

// ---- The address bar and its suggestions

const AddressFieldStyle& addressField()
{
    static const AddressFieldStyle look{.outline = QColor(142, 142, 147),
                                        .text = white(),
                                        .placeholder = QColor(142, 142, 147),
                                        .selection = QColor(64, 110, 190),
                                        .channelIconFill = QColor::fromRgbF(56 / 255.0, 56 / 255.0, 56 / 255.0)};
    return look;
}

void applyAddressField(QWidget& frame, const AddressFieldStyle& style, const QString& frameSelector, const QString& fieldSelector)
{
    // The selection's colour has no place in a SheetRule, so this sheet is written whole.
    frame.setStyleSheet(QStringLiteral("%1 { border: 1px solid %2; border-radius: %3px; background: transparent; }"
                                       "%4 { background: transparent; border: none; color: %5; font-size: %6px;"
                                       " selection-background-color: %7; }")
                            .arg(frameSelector, cssColor(style.outline))
                            .arg(style.cornerRadius)
                            .arg(fieldSelector, cssColor(style.text))
                            .arg(style.fontPixelSize)
                            .arg(cssColor(style.selection)));
}

SheetRule leadingIcon(const AddressFieldStyle& style, const QColor& fill)
{
    return {.background = fill, .cornerRadius = style.iconCornerRadius};
}

const SuggestionListStyle& suggestionList()
{
    static const SuggestionListStyle look{.background = QColor(32, 31, 32),
                                          .text = white(),
                                          .rowHighlight = QColor::fromRgbF(0.19, 0.19, 0.19),
                                          // Grey 0.33 at 70 % opacity.
                                          .separator = withAlpha(QColor::fromRgbF(0.33, 0.33, 0.33), 0.7),
                                          .iconFill = QColor(56, 56, 56),
                                          .autocompleteTerm = {.text = QColor(140, 140, 140), .fontPixelSize = 10},
                                          .autocompleteBackground = QColor(24, 24, 24)};
    return look;
}

const MovieSuggestionStyle& movieSuggestion()
{
    static const MovieSuggestionStyle look{.posterPlaceholder = QColor(56, 56, 56),
                                           .releaseYear = QColor::fromRgbF(0.7, 0.7, 0.7),
                                           .watchTitle = white(),
                                           .movieBadge = QColor::fromRgbF(0.64, 0.24, 0.85),
                                           .seriesBadge = QColor::fromRgbF(0.24, 0.54, 0.84),
                                           .saved = QColor(0x40, 0x41, 0x40),
                                           // A plain tag of our own: the letters on the score's yellow.
                                           .scoreTag = {.text = black(), .background = QColor(0xe2, 0xb6, 0x16), .cornerRadius = 3, .padding = QMargins(3, 0, 3, 0)}};
    return look;
}

const ChipStyle& saveChip()
{
    static const ChipStyle look{.outline = QColor::fromHsvF(0.3, 0.0, 0.6),
                                .restingOutline = white(),
                                .restingFill = clear(),
                                .pressedFill = QColor::fromRgbF(0.6, 0.6, 0.6, 0.5)};
    return look;
}

const SearchTileStyle& searchTile()
{
    static const SearchTileStyle look{.background = black(),
                                      .title = {.text = text(), .fontPixelSize = 12, .fontWeight = kBold},
                                      .description = {.text = QColor(190, 190, 190), .fontPixelSize = 10},
                                      .focusRing = {.background = clear(), .border = Border{3, white()}, .cornerRadius = 3}};
    return look;
}

const SearchFieldStyle& searchField()
{
    static const SearchFieldStyle look{.outline = white(), .fieldBase = clear(), .text = white(), .placeholder = white()};
    return look;
}

// ---- Channels

namespace {

// The desktop's own gray, a touch blue.
QColor desktopGray()
{
    return QColor(160, 160, 164);
}

} // namespace

QColor channelIconTint()
{
    return white();
}

const ChannelEditorStyle& channelEditor()
{
    static const ChannelEditorStyle look{.fieldBox = {.background = clear(), .border = Border{1, white()}, .cornerRadius = 4},
                                         .fieldText = {.text = white(), .background = clear(), .border = Border{}},
                                         .placeholder = desktopGray(),
                                         .title = white(),
                                         .disabledTitle = QColor(255, 255, 255, 140),
                                         .cancelOutline = white(),
                                         .save = {QColor(0, 96, 223), QColor(0, 71, 165)},
                                         .deleteChannel = {QColor(255, 59, 48), QColor(178, 47, 41)},
                                         .cancel = {clear(), QColor(63, 63, 63)},
                                         .iconFill = QColor(56, 56, 56),
                                         .editIcon = accent(),
                                         .storeFailure = QColor(255, 159, 10),
                                         .lettermark = white()};
    return look;
}

ButtonSheet editIconButton(const ChannelEditorStyle& style)
{
    return {.normal = {.text = style.editIcon, .background = clear()}};
}

namespace channelTile {

const ChannelTileStyle& selector()
{
    static const ChannelTileStyle look{.fill = {.resting = clear(), .hover = grey(71), .pressed = gray()},
                                       .iconFill = grey(56),
                                       .title = white(),
                                       .editModeVeil = grey(26, 0.6), // white 0.1
                                       .actionTint = grey(204)};      // white 0.8
    return look;
}

const ChannelTileStyle& suggestion()
{
    static const ChannelTileStyle look{.fill = {.resting = clear(), .hover = QColor(71, 71, 71), .pressed = desktopGray()},
                                       .iconFill = QColor(56, 56, 56),
                                       .title = white()};
    return look;
}

const ChannelTileStyle& defaultChannel()
{
    static const ChannelTileStyle look{.fill = {.resting = QColor(128, 128, 128), .hover = QColor(71, 71, 71), .pressed = desktopGray()}, .title = white()};
    return look;
}

const ChannelTileStyle& iconPicker()
{
    static const ChannelTileStyle look{.fill = {.resting = clear(), .hover = QColor(71, 71, 71, 51)}, .iconFill = QColor(128, 128, 128)};
    return look;
}

} // namespace channelTile

const ChannelSheetStyle& channelSheet()
{
    static const ChannelSheetStyle look{.background = QColor::fromRgbF(0.118f, 0.118f, 0.118f),
                                        .panel = QColor(56, 56, 56),
                                        .text = white(),
                                        .sectionTitle = QColor(200, 200, 200),
                                        .cancelOutline = white(),
                                        .cancelFill = {clear(), QColor::fromRgbF(0.2f, 0.2f, 0.2f)},
                                        .stripBackground = pageBackground(),
                                        .disabledArrow = grey(90)};
    return look;
}

} // namespace lumivast::style
