#pragma once

class QAbstractScrollArea;

namespace lumivast {

// A thin vertical scroll bar with a light knob, for the dark pages of the channel selector. Set
// on the scroll bar alone: a style sheet on the area would take over its tiles' own colours.
void setLightScrollerKnobStyle(QAbstractScrollArea* scrollArea);

// A grid on a dark page of the selector: the page's own background shows through, no frame, no
// horizontal scroll bar, the light knob.
void setUpDarkPageGrid(QAbstractScrollArea* grid);

} // namespace lumivast
