#pragma once

#include "LumivastStreamingAppKit/widgets/style/Palette.h"
#include "LumivastStreamingAppKit/widgets/style/StyleSheet.h"

#include <QColor>

class QWidget;

namespace lumivast::style {

// The looks of the grids, lists, their tiles and rows, the suggestion list, the channel editor,
// the search field and the title page. Each look is a struct, and each of its variants a function
// named after it returning the one instance; a screen asks for its variant and never spells out a
// colour, and the variant names only roles of the palette. The variants are made when asked
// for, so nothing of them runs at start.

// ---- Shared by the tiles

// A tile's fill at rest, under the pointer and pressed (invalid for a tile that shows no press).
struct HighlightStyle {
    QColor resting;
    QColor hover;
    QColor pressed = {};
};

// A label's text as a style sheet sets it: a colour, and a pixel size and weight where given.
using TextStyle = SheetRule;

// ---- The catalogue's pages

// The catalogue's home page: behind the grids, and behind the channel strip over them.
struct CatalogueHomeStyle {
    QColor page;
    QColor channelStrip;
};
const CatalogueHomeStyle& catalogueHome();

// A catalogue grid's own parts: the ground of the strip's arrows, the arrows' sheet, the message
// shown instead of titles, the filter button's icon and its fill while a filter is on.
struct CatalogueGridStyle {
    QColor arrowGround;
    ButtonSheet arrow;
    TextStyle message;
    QColor filterIcon;
    QColor filterOn;
};
const CatalogueGridStyle& catalogueGrid();

// A poster tile of a catalogue grid: the poster's place while it loads, the title under it and
// the save chip over it.
struct PosterTileStyle {
    QColor posterPlaceholder;
    TextStyle title;
    // The chip's own ground under its button, and the button saved and not; invalid: no chip.
    QColor saveChipBackground = {};
    QColor savedChip = {};
    QColor unsavedChip = {};
};
namespace tile {
const PosterTileStyle& popular();
const PosterTileStyle& discoverable();
} // namespace tile

// A tile of the title page's clip strip: the still's place and the round play mark over it.
struct ClipTileStyle {
    QColor stillPlaceholder;
    QColor playMarkFill;
    QColor playMarkRing;
};
const ClipTileStyle& clipTile();
// The play mark's sheet for a mark of the given side: a disc with a ring.
SheetRule playMark(const ClipTileStyle& style, int side);

// The title page: its ground, the poster's place, its lines of text, the strip's arrows, the
// score button and the toolbar's buttons.
struct TitlePageStyle {
    QColor background;
    QColor posterPlaceholder;
    int posterCornerRadius = 6;
    LabelText title;
    LabelText season;
    LabelText description;
    LabelText synopsis;
    LabelText scoreSite;
    LabelText failure;
    QColor icon;
    QColor arrowFill;
    QColor arrowShadow;
    QColor scoreText;
    QColor scoreHover;
    int scoreCornerRadius = 4;
    QMargins scorePadding{6, 2, 6, 2};
    QColor savedChip;
    QColor watchButton;
    int watchButtonCornerRadius = 6;
};
const TitlePageStyle& titlePage();
// The score button's sheet, with or without the pointer over it.
ButtonSheet titleScore(const TitlePageStyle& style, bool hovered);

// ---- Local files, recents and saved media

// The local files list, painted row by row by its delegate, and the dialog that holds it.
struct FilesStyle {
    QColor title;
    QColor missingTitle;
    QColor detail;
    QColor deleteFill;
    QColor deleteTitle;
    qreal deleteCornerRadius = 4;
    QColor hover;
    QColor pressed;
    QColor dialogBackground;
};
const FilesStyle& files();

// A history row: its two lines, and the delete button shown under the pointer.
struct HistoryRowStyle {
    TextStyle primary;
    TextStyle secondary;
    ButtonSheet deleteButton;
    HighlightStyle row;
};
const HistoryRowStyle& historyRow();

// The channel selector's tab bar: the box around the tabs, the lines between them, and the
// fill of the chosen tab and of the tab under the pointer.
struct TabSelectorStyle {
    QColor box;
    QColor separator;
    QColor selected;
    QColor hover;
};
const TabSelectorStyle& tabSelector();

// The recent sites' list rows and their tiles.
struct RecentSitesStyle {
    QColor rowSelected;
    QColor rowMenu;
    QColor rowHover;
    QColor text;
    HighlightStyle siteTile;
};
const RecentSitesStyle& recentSites();

// The recents popover: its ground, the section titles and the line shown when it is empty.
struct RecentsStyle {
    QColor background;
    TextStyle header;
    TextStyle empty;
};
const RecentsStyle& recents();

// The saved media page: its poster tiles, messages, section headers, the line under them and
// the icons of its recent sites.
struct SavedMediaStyle {
    TextStyle tileTitle;
    ButtonSheet deleteButton;
    TextStyle message;
    TextStyle sectionTitle;
    QColor divider;
    int recentIconCornerRadius = 2;
};
const SavedMediaStyle& savedMedia();

// ---- The address bar and its suggestions

// The address field: its outline, its text, placeholder and selection, and the leading icon.
struct AddressFieldStyle {
    QColor outline;
    int cornerRadius = 4;
    QColor text;
    QColor placeholder;
    QColor selection;
    int fontPixelSize = 16;
    int iconCornerRadius = 4;
    QColor channelIconFill;
};
const AddressFieldStyle& addressField();
// The outlined frame and the field inside it, as one sheet on the frame.
void applyAddressField(QWidget& frame, const AddressFieldStyle& style, const QString& frameSelector, const QString& fieldSelector);
// The leading icon's rounded ground in the given fill.
SheetRule leadingIcon(const AddressFieldStyle& style, const QColor& fill);

// The suggestion list: its ground, rows, separators, headers and the rows' parts.
struct SuggestionListStyle {
    QColor background;
    QColor text;
    QColor rowHighlight;
    QColor separator;
    QColor iconFill;
    TextStyle autocompleteTerm;
    QColor autocompleteBackground;
};
const SuggestionListStyle& suggestionList();

// A film or series row of the suggestion list.
struct MovieSuggestionStyle {
    QColor posterPlaceholder;
    int posterCornerRadius = 3;
    QColor releaseYear;
    QColor watchTitle;
    QColor movieBadge;
    QColor seriesBadge;
    QColor saved;
    SheetRule scoreTag;
};
const MovieSuggestionStyle& movieSuggestion();

// The outlined chip that saves a suggested title.
struct ChipStyle {
    QColor outline;
    QColor restingOutline;
    QColor restingFill;
    QColor pressedFill;
    qreal cornerRadius = 6;
    qreal borderWidth = 1;
};
const ChipStyle& saveChip();

// A tile of the web search's results: its ground, texts and the keyboard's ring.
struct SearchTileStyle {
    QColor background;
    TextStyle title;
    TextStyle description;
    SheetRule focusRing;
};
const SearchTileStyle& searchTile();

// The home page's search field: a white capsule with white text over the page.
struct SearchFieldStyle {
    QColor outline;
    qreal outlineWidth = 1;
    QColor fieldBase;
    QColor text;
    QColor placeholder;
};
const SearchFieldStyle& searchField();

// ---- Channels

// A button's fill at rest and under the pointer.
struct ButtonFill {
    QColor resting;
    QColor hover;
};

// The channel editor: its outlined fields, its buttons, the site's name and the icon's place.
struct ChannelEditorStyle {
    SheetRule fieldBox;
    SheetRule fieldText;
    QColor placeholder;
    QColor title;
    QColor disabledTitle;
    QColor cancelOutline;
    qreal buttonCornerRadius = 6;
    ButtonFill save;
    ButtonFill deleteChannel;
    ButtonFill cancel;
    QColor iconFill;
    QColor editIcon;
    QColor storeFailure;
    QColor lettermark;
};
const ChannelEditorStyle& channelEditor();
// The flat "Edit Icon" button: the editor's accent on nothing.
ButtonSheet editIconButton(const ChannelEditorStyle& style);

// A channel tile: its fill at rest, under the pointer and pressed, the icon's ground and the name.
struct ChannelTileStyle {
    HighlightStyle fill;
    QColor iconFill = {};
    QColor title = {};
    QColor editModeVeil = {}; // over the selector's tiles in edit mode
    QColor actionTint = {};   // the selector tile's own button
};
namespace channelTile {
const ChannelTileStyle& selector();
const ChannelTileStyle& suggestion();
const ChannelTileStyle& defaultChannel();
const ChannelTileStyle& iconPicker();
} // namespace channelTile

// The channel sheets: the ground of the add-channel sheet and the icon picker, the default
// channels' panel, the sheets' text, section titles and Cancel, and the home page's strip.
struct ChannelSheetStyle {
    QColor background;
    QColor panel;
    QColor text;
    QColor sectionTitle;
    QColor cancelOutline;
    ButtonFill cancelFill;
    QColor stripBackground;
    QColor disabledArrow;
};
const ChannelSheetStyle& channelSheet();

} // namespace lumivast::style
