/*
 * Carries values from signals and properties into widget setters, and for the two-way forms also
 * from the widget's change signal back into the property. One-way bindings pass through
 * bindOneWay(), which observes the source behind a guarded pointer. The two-way ones observe the
 * property first and connect the widget second, so the widget takes over the property's value
 * before its own changes count. Each then hands its subscription and connections to tieToWidget().
 */
#include "LumivastStreamingAppKit/platform/events/reactive/WidgetBindings.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace lumivast::platform {

namespace {

// A binding's subscription and connections, ended by whichever comes first: the returned
// Disposable or the widget's destruction.
struct Binding {
    Disposable subscription;
    std::vector<QMetaObject::Connection> connections;

    // The connection list is emptied as it is read, so a second call, once from the widget and
    // once from the Disposable, disconnects nothing twice.
    void end()
    {
        for (const QMetaObject::Connection& connection : std::exchange(connections, {}))
            QObject::disconnect(connection);
        subscription.dispose();
    }
};

Disposable tieToWidget(QWidget* widget, Disposable subscription,
                       std::vector<QMetaObject::Connection> connections = {})
{
    // The strong reference goes into the returned Disposable, while the widget's connection holds
    // only a weak one. A strong one there would let the connection keep alive the very binding
    // that owns it.
    auto binding = std::make_shared<Binding>(Binding{std::move(subscription), std::move(connections)});
    binding->connections.push_back(
        QObject::connect(widget, &QObject::destroyed, [weakBinding = std::weak_ptr<Binding>(binding)] {
            if (const auto binding = weakBinding.lock())
                binding->end();
        }));
    return Disposable([binding] { binding->end(); });
}

template <class Widget, class Value, class Apply>
Disposable bindOneWay(const Signal<Value>& source, Widget* widget, Apply apply)
{
    if (!widget)
        return {};
    // The guarded pointer turns null when the widget is destroyed, so a value that still arrives
    // afterwards is dropped before apply touches the widget.
    return tieToWidget(widget, source.observe([guarded = QPointer<Widget>(widget), apply](const Value& value) {
        if (guarded)
            apply(*guarded, value);
    }));
}

} // namespace

Disposable bindText(const Signal<QString>& text, QLineEdit* field)
{
    // An equal text is not set again: setText() would move the cursor to the end.
    return bindOneWay(text, field, [](QLineEdit& field, const QString& value) {
        if (field.text() != value)
            field.setText(value);
    });
}

Disposable bindText(const Signal<QString>& text, QLabel* label)
{
    return bindOneWay(text, label, [](QLabel& label, const QString& value) { label.setText(value); });
}

Disposable bindEnabled(const Signal<bool>& enabled, QWidget* widget)
{
    return bindOneWay(enabled, widget, [](QWidget& widget, bool value) { widget.setEnabled(value); });
}

Disposable bindHidden(const Signal<bool>& hidden, QWidget* widget)
{
    return bindOneWay(hidden, widget, [](QWidget& widget, bool value) { widget.setHidden(value); });
}

Disposable bindChecked(const Signal<bool>& checked, QAbstractButton* button)
{
    return bindOneWay(checked, button, [](QAbstractButton& button, bool value) { button.setChecked(value); });
}

Disposable bidirectionalBind(Property<QString> property, QLineEdit* field)
{
    if (!field)
        return {};
    // The comparisons on both sides end the loop. Typing "ab" sets the property to "ab", the
    // property calls back here, the field already shows "ab", and nothing more is written.
    Disposable toField = property.observe([guarded = QPointer<QLineEdit>(field)](const QString& value) {
        if (guarded && guarded->text() != value)
            guarded->setText(value);
    });
    QMetaObject::Connection toProperty =
        QObject::connect(field, &QLineEdit::textChanged, field, [property](const QString& text) mutable {
            if (property.value() != text)
                property.setValue(text);
        });
    return tieToWidget(field, std::move(toField), {toProperty});
}

Disposable bidirectionalBind(Property<bool> property, QCheckBox* checkBox)
{
    if (!checkBox)
        return {};
    Disposable toCheckBox = property.observe([guarded = QPointer<QCheckBox>(checkBox)](bool value) {
        if (guarded && guarded->isChecked() != value)
            guarded->setChecked(value);
    });
    QMetaObject::Connection toProperty =
        QObject::connect(checkBox, &QAbstractButton::toggled, checkBox, [property](bool checked) mutable {
            if (property.value() != checked)
                property.setValue(checked);
        });
    return tieToWidget(checkBox, std::move(toCheckBox), {toProperty});
}

Disposable bidirectionalBind(Property<double> property, QAbstractSlider* slider, int stepsPerUnit)
{
    if (!slider)
        return {};
    // Shared by both lambdas and true only while the property moves the slider. With 10 steps per
    // unit, 0.25 becomes lround(2.5) = 3 steps, which reads back as 0.3; without the flag that 0.3
    // would replace the 0.25. It likewise keeps out a value the slider clamped to its range.
    auto following = std::make_shared<bool>(false);
    Disposable toSlider = property.observe([guarded = QPointer<QAbstractSlider>(slider), following, stepsPerUnit](double value) {
        if (!guarded)
            return;
        *following = true;
        guarded->setValue(int(std::lround(value * stepsPerUnit)));
        *following = false;
    });
    QMetaObject::Connection toProperty = QObject::connect(
        slider, &QAbstractSlider::valueChanged, slider, [property, following, stepsPerUnit](int steps) mutable {
            // Dividing as double keeps the fraction: 3 steps at 10 per unit give 0.3, where
            // integer division would give 0.
            const double value = double(steps) / stepsPerUnit;
            if (!*following && property.value() != value)
                property.setValue(value);
        });
    return tieToWidget(slider, std::move(toSlider), {toProperty});
}

} // namespace lumivast::platform
