/*
 * Supplies the looks of the grids, lists, address bar and channel screens, and turns some of them
 * into style sheet rules. A look function builds its struct from palette roles on the first call
 * and then returns the same const instance, so later changes to a role's value would not reach it.
 * A screen fetches its look and either reads the colours directly or passes the struct on to
 * playMark, titleScore, leadingIcon or editIconButton, which build a new sheet from it and keep no
 * state. applyAddressField goes one step further and sets the sheet on the widget itself. Colours
 * left out of a look stay invalid, which for some tiles means that the part is not shown.
 */
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QWidget>

namespace lumivast::style {

using namespace palette;

namespace {

// The style sheet weight for bold text. It serves the looks whose text is a SheetRule; LabelText
// has a bold flag instead.
constexpr int kBold = 700;

} // namespace

// ---- The catalogue's pages

const CatalogueHomeStyle& catalogueHome()
{
    // The strip needs a ground of its own because it lies over the page; with the same role in
    // both fields it would no longer stand apart from the grids.
    static const CatalogueHomeStyle look{.page = deepBackground(), .channelStrip = pageBackground()};
    return look;
}

const CatalogueGridStyle& catalogueGrid()
{
    // The arrow's resting background repeats arrowGround, so the button blends into the strip
    // until a press raises it. Change the two together.
    static const CatalogueGridStyle look{.arrowGround = pageBackground(),
                                         .arrow = {.normal = {.background = pageBackground(), .border = Border{}},
                                                   .pressed = SheetRule{.background = raisedBackground()}},
                                         .message = {.text = softText()},
                                         .filterIcon = softText(),
                                         .filterOn = toolInUse()};
    return look;
}

namespace tile {

// Leaves the three chip colours at their invalid default, which is how a tile says it has no save
// chip. Setting saveChipBackground here would be a change of behaviour, not just of colour.
const PosterTileStyle& popular()
{
    static const PosterTileStyle look{.posterPlaceholder = controlFill(), .title = {.text = bodyText()}};
    return look;
}

const PosterTileStyle& discoverable()
{
    // All three chip colours are given, since the chip needs its ground as well as a fill for the
    // saved and the unsaved state.
    static const PosterTileStyle look{.posterPlaceholder = controlFill(),
                                      .title = {.text = bodyText()},
                                      .saveChipBackground = controlFill(),
                                      .savedChip = titleAction(),
                                      .unsavedChip = raisedBackground()};
    return look;
}

} // namespace tile

const ClipTileStyle& clipTile()
{
    // The disc is see-through at 0.6, so the still remains visible behind it, and the ring at full
    // strength marks its edge on dark stills.
    static const ClipTileStyle look{.stillPlaceholder = controlFill(), .playMarkFill = withAlpha(deepBackground(), 0.6), .playMarkRing = text()};
    return look;
}

// Makes the disc by rounding a square's corners by half its side: a side of 40 gives a radius of
// 20. The division is in integers, so 41 also gives 20, half a pixel short of a true circle. The
// widget must really be side by side pixels, or the shape is a rounded box instead; the caller has
// to ask for a new rule when the size changes.
SheetRule playMark(const ClipTileStyle& style, int side)
{
    return {.background = style.playMarkFill, .border = Border{1, style.playMarkRing}, .cornerRadius = side / 2};
}

const TitlePageStyle& titlePage()
{
    // Radii and the score's padding are not named here and come from the struct: 6 for the poster
    // and the watch button, 4 for the score, and 6, 2, 6, 2 around its text. The LabelText sizes
    // are points, unlike the pixel sizes of the sheet rules in other looks.
    static const TitlePageStyle look{.background = pageBackground(),
                                     .posterPlaceholder = raisedBackground(),
                                     .title = {.color = text(), .pointSize = 24, .bold = true},
                                     .season = {.color = bodyText(), .pointSize = 15},
                                     .description = {.color = softText(), .pointSize = 12},
                                     .synopsis = {.color = bodyText(), .pointSize = 12},
                                     .scoreSite = {.color = softText(), .pointSize = 12, .bold = true},
                                     .failure = {.color = bodyText(), .pointSize = 14},
                                     .icon = text(),
                                     .arrowFill = deepBackground(),
                                     .arrowShadow = withAlpha(deepBackground(), 0.95),
                                     .scoreText = text(),
                                     .scoreHover = raisedBackground(),
                                     .savedChip = controlFill(),
                                     .watchButton = titleAction()};
    return look;
}

// The hover state is an argument, not a hover rule in the sheet, so the caller has to build and
// set the sheet again when the pointer enters or leaves. With titlePage() the background goes from
// clear to raisedBackground(); text, radius and padding are the same in both sheets, so the button
// keeps its size.
ButtonSheet titleScore(const TitlePageStyle& style, bool hovered)
{
    return {.normal = {.text = style.scoreText,
                       .background = hovered ? style.scoreHover : clear(),
                       .border = Border{},
                       .cornerRadius = style.scoreCornerRadius,
                       .padding = style.scorePadding}};
}

// ---- Local files, recents and saved media

const FilesStyle& files()
{
    // The greys of a missing folder's name and of a detail line still read at 4.5:1 on the dialog.
    static const FilesStyle look{.title = text(),
                                 .missingTitle = secondaryText(),
                                 .detail = secondaryText(),
                                 .deleteFill = controlFill(),
                                 .deleteTitle = text(),
                                 .hover = pageBackground(),
                                 .pressed = controlFill(),
                                 .dialogBackground = raisedBackground()};
    // missingTitle and detail share one role, so a new value for secondaryText() moves both and
    // has to be checked for contrast against the dialog's raisedBackground().
    return look;
}

const HistoryRowStyle& historyRow()
{
    // A row at rest is clear and lets the list's ground show; hover and press then fill it. The
    // delete button has its own pressed fill, one role further than its resting controlFill(), so
    // that a press on it can be seen.
    static const HistoryRowStyle look{.primary = {.text = text(), .fontPixelSize = 13},
                                      .secondary = {.text = secondaryText(), .fontPixelSize = 12},
                                      .deleteButton = {.normal = {.background = controlFill(), .border = Border{}, .cornerRadius = 4},
                                                       .pressed = SheetRule{.background = hoverFill()}},
                                      .row = {.resting = clear(), .hover = pageBackground(), .pressed = controlFill()}};
    return look;
}

const TabSelectorStyle& tabSelector()
{
    // The chosen tab and the tab under the pointer take different roles, so hovering over another
    // tab can't be mistaken for choosing it.
    static const TabSelectorStyle look{.box = controlEdge(), .separator = separator(), .selected = hoverFill(), .hover = controlFill()};
    return look;
}

const RecentSitesStyle& recentSites()
{
    // Selection and hover are the same role at two strengths, 0.55 and 0.14, so a hovered row
    // stays clearly weaker than the selected one. Roles are picked for their shade, not their
    // name: siteTile rests on hoverFill() and moves on to controlEdge() and lightFill().
    static const RecentSitesStyle look{.rowSelected = withAlpha(controlEdge(), 0.55),
                                       .rowMenu = rowWithMenu(),
                                       .rowHover = withAlpha(controlEdge(), 0.14),
                                       .text = text(),
                                       .siteTile = {.resting = hoverFill(), .hover = controlEdge(), .pressed = lightFill()}};
    return look;
}

const RecentsStyle& recents()
{
    static const RecentsStyle look{.background = raisedBackground(),
                                   .header = {.text = text(), .fontPixelSize = 14, .fontWeight = kBold},
                                   .empty = {.text = secondaryText(), .fontPixelSize = 15}};
    return look;
}

const SavedMediaStyle& savedMedia()
{
    // The delete button's radius of 11 makes a circle on a button 22 pixels square and has to
    // follow a change of its size. recentIconCornerRadius is left at the struct's 2.
    static const SavedMediaStyle look{.tileTitle = {.text = text(), .fontPixelSize = 12},
                                      .deleteButton = {.normal = {.background = raisedBackground(), .border = Border{}, .cornerRadius = 11}},
                                      .message = {.text = secondaryText(), .fontPixelSize = 13},
                                      .sectionTitle = {.text = text(), .fontPixelSize = 13, .fontWeight = kBold, .letterSpacing = 1},
                                      .divider = withAlpha(separator(), 0.5)};
    return look;
}

// ---- The address bar and its suggestions

const AddressFieldStyle& addressField()
{
    // The sizes come from the struct's defaults: radius 4 for the frame and the icon, 16 pixels
    // for the text. applyAddressField writes these into the sheet but not placeholder, which has
    // to be applied separately.
    static const AddressFieldStyle look{.outline = controlEdge(),
                                        .text = text(),
                                        .placeholder = secondaryText(),
                                        .selection = selection(),
                                        .channelIconFill = controlFill()};
    return look;
}

// The arg calls must keep their order, as each fills the lowest-numbered markers left: frame
// selector and outline take %1 and %2, the radius %3, field selector and text %4 and %5, the font
// size %6, the selection %7. With addressField() that gives border-radius: 4px and font-size:
// 16px. A selector must not contain a percent sign followed by a digit, or a later call would fill
// it. The call replaces any sheet the frame had, and the field has to be inside the frame for its
// rule to reach it.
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

// The fill is a separate argument because the style holds one for channel icons alone; other icons
// can bring their own and still share the corner radius.
SheetRule leadingIcon(const AddressFieldStyle& style, const QColor& fill)
{
    return {.background = fill, .cornerRadius = style.iconCornerRadius};
}

const SuggestionListStyle& suggestionList()
{
    // The autocomplete rows get the deeper ground and a smaller, dimmer term, which sets them
    // apart from the rows on background.
    static const SuggestionListStyle look{.background = pageBackground(),
                                          .text = text(),
                                          .rowHighlight = raisedBackground(),
                                          .separator = withAlpha(separator(), 0.7),
                                          .iconFill = controlFill(),
                                          .autocompleteTerm = {.text = secondaryText(), .fontPixelSize = 10},
                                          .autocompleteBackground = deepBackground()};
    return look;
}

const MovieSuggestionStyle& movieSuggestion()
{
    // The score tag's padding is 3 at the left and right and none above or below, so the tag
    // widens around its letters without growing taller. The poster's radius stays at the struct's
    // 3.
    static const MovieSuggestionStyle look{.posterPlaceholder = controlFill(),
                                           .releaseYear = softText(),
                                           .watchTitle = text(),
                                           .movieBadge = secondaryAccent(),
                                           .seriesBadge = seriesAccent(),
                                           .saved = controlFill(),
                                           // A plain tag of our own: the letters on the score's yellow.
                                           .scoreTag = {.text = textOnLight(), .background = paused(), .cornerRadius = 3, .padding = QMargins(3, 0, 3, 0)}};
    return look;
}

const ChipStyle& saveChip()
{
    // The chip at rest is an outline in the text's colour around nothing; pressedFill is half as
    // strong as controlEdge(), so the ground still shows through during a press.
    static const ChipStyle look{.outline = controlEdge(),
                                .restingOutline = text(),
                                .restingFill = clear(),
                                .pressedFill = withAlpha(controlEdge(), 0.5)};
    return look;
}

const SearchTileStyle& searchTile()
{
    // The focus ring's background has to stay clear: the rule describes a 3-pixel border, and a
    // filled ground could cover the tile it surrounds.
    static const SearchTileStyle look{.background = mediaBackground(),
                                      .title = {.text = text(), .fontPixelSize = 12, .fontWeight = kBold},
                                      .description = {.text = softText(), .fontPixelSize = 10},
                                      .focusRing = {.background = clear(), .border = Border{3, text()}, .cornerRadius = 3}};
    return look;
}

const SearchFieldStyle& searchField()
{
    // A clear fieldBase lets the page show through the capsule. Placeholder and typed text have
    // the same colour, so colour alone doesn't tell an empty field from a filled one.
    static const SearchFieldStyle look{.outline = text(), .fieldBase = clear(), .text = text(), .placeholder = text()};
    return look;
}

// ---- Channels

const ChannelEditorStyle& channelEditor()
{
    // The field is split in two: fieldBox carries the outline and rounding, while fieldText is
    // clear with a default Border so that the inner field doesn't paint over the box. The
    // ButtonFill values are positional, resting first and hover second; swapped, they would still
    // compile.
    static const ChannelEditorStyle look{.fieldBox = {.background = clear(), .border = Border{1, text()}, .cornerRadius = 4},
                                         .fieldText = {.text = text(), .background = clear(), .border = Border{}},
                                         .placeholder = secondaryText(),
                                         .title = text(),
                                         .disabledTitle = withAlpha(text(), 0.55),
                                         .cancelOutline = text(),
                                         .save = {confirmFill(), confirmHoverFill()},
                                         .deleteChannel = {danger(), dangerHoverFill()},
                                         .cancel = {clear(), controlFill()},
                                         .iconFill = controlFill(),
                                         .editIcon = accent(),
                                         .storeFailure = warning(),
                                         .lettermark = text()};
    return look;
}

// Takes the accent from the style passed in, so the button follows the editor's look, and gives no
// hover or pressed rule of its own.
ButtonSheet editIconButton(const ChannelEditorStyle& style)
{
    return {.normal = {.text = style.editIcon, .background = clear()}};
}

namespace channelTile {

const ChannelTileStyle& selector()
{
    // The fullest of the tile looks: besides fill, icon and name it sets the veil and the action
    // tint, which edit mode and the tile's own button need.
    static const ChannelTileStyle look{.fill = {.resting = clear(), .hover = hoverFill(), .pressed = controlEdge()},
                                       .iconFill = controlFill(),
                                       .title = text(),
                                       .editModeVeil = withAlpha(deepBackground(), 0.6),
                                       .actionTint = lightMark()};
    return look;
}

const ChannelTileStyle& suggestion()
{
    // Matches the selector's fill, icon ground and title but leaves editModeVeil and actionTint
    // invalid, as those belong to the selector's tiles. A change to the shared colours has to be
    // made in both places.
    static const ChannelTileStyle look{.fill = {.resting = clear(), .hover = hoverFill(), .pressed = controlEdge()},
                                       .iconFill = controlFill(),
                                       .title = text()};
    return look;
}

const ChannelTileStyle& defaultChannel()
{
    // Rests on a visible fill rather than a clear one, and names no iconFill, so that colour is
    // invalid and must not be painted as if it were set.
    static const ChannelTileStyle look{.fill = {.resting = controlEdge(), .hover = hoverFill(), .pressed = lightFill()}, .title = text()};
    return look;
}

const ChannelTileStyle& iconPicker()
{
    // pressed is left out and so invalid, which marks a tile that shows no press; title is invalid
    // too. The hover fill is faint at 0.2, leaving the icon's own ground as the stronger shape.
    static const ChannelTileStyle look{.fill = {.resting = clear(), .hover = withAlpha(hoverFill(), 0.2)}, .iconFill = controlEdge()};
    return look;
}

} // namespace channelTile

const ChannelSheetStyle& channelSheet()
{
    // cancelFill is positional like the editor's fills: clear at rest, controlFill() under the
    // pointer. stripBackground repeats the sheet's role in a separate field, so the home page's
    // strip can change without the sheets.
    static const ChannelSheetStyle look{.background = pageBackground(),
                                        .panel = controlFill(),
                                        .text = text(),
                                        .sectionTitle = softText(),
                                        .cancelOutline = text(),
                                        .cancelFill = {clear(), controlFill()},
                                        .stripBackground = pageBackground(),
                                        .disabledArrow = separator()};
    return look;
}

} // namespace lumivast::style
