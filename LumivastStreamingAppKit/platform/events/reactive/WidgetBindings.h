#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/Disposable.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Signal.h"

#include <QString>

class QAbstractButton;
class QAbstractSlider;
class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace lumivast::platform {

// Bindings of signals and properties to widgets, on the main thread (put observeOnMain()
// in front of a source that sends elsewhere). Each ends when its Disposable is disposed or
// when the widget is destroyed, whichever comes first. A null widget binds nothing.

[[nodiscard]] Disposable bindText(const Signal<QString>& text, QLineEdit* field);
[[nodiscard]] Disposable bindText(const Signal<QString>& text, QLabel* label);
[[nodiscard]] Disposable bindEnabled(const Signal<bool>& enabled, QWidget* widget);
[[nodiscard]] Disposable bindHidden(const Signal<bool>& hidden, QWidget* widget);
[[nodiscard]] Disposable bindChecked(const Signal<bool>& checked, QAbstractButton* button);

// Two-way: the field first takes the property's value, then each side follows the other.
// Either side is written only when its value differs, so an update never echoes back.
[[nodiscard]] Disposable bidirectionalBind(Property<QString> property, QLineEdit* field);
[[nodiscard]] Disposable bidirectionalBind(Property<bool> property, QCheckBox* checkBox);
// Two-way with a slider that counts in steps of 1/stepsPerUnit of the value (10: tenths): the
// slider first takes the property's value rounded to its steps, then each side follows the other.
// The slider's moves that the property itself caused are not written back, so a value finer
// than the steps stays as it is in the property.
[[nodiscard]] Disposable bidirectionalBind(Property<double> property, QAbstractSlider* slider, int stepsPerUnit);

} // namespace lumivast::platform
