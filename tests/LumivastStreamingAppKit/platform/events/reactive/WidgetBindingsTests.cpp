/*
 * Checks that the helpers tying a Qt widget to a signal or property carry values the right way,
 * stop when disposed, and cope with either side going first. The one-way tests are driven by
 * tables: a row binds a widget and reads it back, so one loop body covers several overloads. The
 * two-way tests count writes on both sides, because an echo would show as an extra count even
 * where the final values agree. The last tests vary the order in which widget, binding and
 * property end.
 */
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/events/reactive/WidgetBindings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

using namespace lumivast::platform;

namespace {

// Widgets travel as plain QWidget pointers so that one loop can drive types without a common text
// interface. The bind and read lambdas cast back to the type that the row's own make created, so
// the three have to agree.
struct TextBindingCase {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
    std::function<Disposable(const Signal<QString>&, QWidget*)> bind;
    std::function<QString(QWidget*)> read;
};

TEST(WidgetBindings, oneWayTextFollowsTheSignal)
{
    const TextBindingCase cases[] = {
        {"line edit", [](QWidget* p) { return new QLineEdit(p); },
         [](const Signal<QString>& s, QWidget* w) { return bindText(s, static_cast<QLineEdit*>(w)); },
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
        {"label", [](QWidget* p) { return new QLabel(p); },
         [](const Signal<QString>& s, QWidget* w) { return bindText(s, static_cast<QLabel*>(w)); },
         [](QWidget* w) { return static_cast<QLabel*>(w)->text(); }},
    };
    for (const TextBindingCase& bindingCase : cases) {
        SCOPED_TRACE(bindingCase.name);
        // Declared before the binding and the property, so the parent, and the widget it owns,
        // outlives both at the end of each pass.
        QWidget parent;
        QWidget* widget = bindingCase.make(&parent);
        Property<QString> text(QStringLiteral("first"));
        // The mapped signal is a temporary that ends with this statement, so the later "SECOND"
        // also shows that the binding keeps the chain alive by itself.
        Disposable binding = bindingCase.bind(text.map([](const QString& s) { return s.toUpper(); }), widget);
        EXPECT_EQ(bindingCase.read(widget), "FIRST");
        text.setValue(QStringLiteral("second"));
        EXPECT_EQ(bindingCase.read(widget), "SECOND");
        binding.dispose();
        text.setValue(QStringLiteral("third"));
        EXPECT_EQ(bindingCase.read(widget), "SECOND");
    }
}

TEST(WidgetBindings, oneWayTextLeavesAnEqualFieldAlone)
{
    QLineEdit field(QStringLiteral("abc"));
    // QLineEdit::setText puts the cursor at the end, here 3. A cursor still at 1 after binding
    // shows that equal text was not written again.
    field.setCursorPosition(1);
    Property<QString> text(QStringLiteral("abc"));
    Disposable binding = bindText(text, &field);
    EXPECT_EQ(field.cursorPosition(), 1);
}

struct FlagBindingCase {
    const char* name;
    std::function<Disposable(const Signal<bool>&, QCheckBox*)> bind;
    // The hidden row reads isHidden and not isVisible, because the parent is not shown and
    // isVisible would be false whatever the binding did.
    std::function<bool(const QCheckBox&)> read;
};

TEST(WidgetBindings, oneWayFlagsFollowTheSignal)
{
    const FlagBindingCase cases[] = {
        {"enabled", [](const Signal<bool>& s, QCheckBox* w) { return bindEnabled(s, w); },
         [](const QCheckBox& w) { return w.isEnabled(); }},
        {"hidden", [](const Signal<bool>& s, QCheckBox* w) { return bindHidden(s, w); },
         [](const QCheckBox& w) { return w.isHidden(); }},
        {"checked", [](const Signal<bool>& s, QCheckBox* w) { return bindChecked(s, w); },
         [](const QCheckBox& w) { return w.isChecked(); }},
    };
    for (const FlagBindingCase& bindingCase : cases) {
        SCOPED_TRACE(bindingCase.name);
        QWidget parent;
        auto* box = new QCheckBox(&parent);
        Property<bool> flag(false);
        Disposable binding = bindingCase.bind(flag, box);
        // A new check box is enabled, so the enabled row passes here only if binding itself pushed
        // the first false.
        EXPECT_FALSE(bindingCase.read(*box));
        flag.setValue(true);
        EXPECT_TRUE(bindingCase.read(*box));
        flag.setValue(false);
        EXPECT_FALSE(bindingCase.read(*box));
    }
}

TEST(WidgetBindings, twoWayTextWritesEachSideOnceWithoutEchoes)
{
    Property<QString> name(QStringLiteral("start"));
    QLineEdit field;
    int propertyWrites = 0;
    int fieldChanges = 0;
    // dropFirst leaves out the value the property already has. Both counters are attached before
    // the binding, so a write made by the act of binding would be counted too.
    Disposable counting = name.dropFirst().observe([&](const QString&) { ++propertyWrites; });
    QObject::connect(&field, &QLineEdit::textChanged, [&] { ++fieldChanges; });

    Disposable binding = bidirectionalBind(name, &field);
    EXPECT_EQ(field.text(), "start");
    EXPECT_EQ(fieldChanges, 1);
    EXPECT_EQ(propertyWrites, 0);

    // The cursor stands at the end once the field has been filled, so the X is appended. Each
    // count then rises by exactly one: the edit reaches the property and does not come back as a
    // second change.
    field.insert(QStringLiteral("X")); // as typed
    EXPECT_EQ(name.value(), "startX");
    EXPECT_EQ(propertyWrites, 1);
    EXPECT_EQ(fieldChanges, 2);

    name.setValue(QStringLiteral("new"));
    EXPECT_EQ(field.text(), "new");
    EXPECT_EQ(propertyWrites, 2);
    EXPECT_EQ(fieldChanges, 3);

    binding.dispose();
    field.setText(QStringLiteral("alone"));
    // The property is written last, so a link still running from it would have replaced "alone" in
    // the field.
    name.setValue(QStringLiteral("apart"));
    EXPECT_EQ(name.value(), "apart");
    EXPECT_EQ(field.text(), "alone");
}

TEST(WidgetBindings, twoWayCheckBoxWritesEachSideOnceWithoutEchoes)
{
    Property<bool> flag(true);
    QCheckBox box;
    int propertyWrites = 0;
    int toggles = 0;
    Disposable counting = flag.dropFirst().observe([&](bool) { ++propertyWrites; });
    QObject::connect(&box, &QCheckBox::toggled, [&] { ++toggles; });

    Disposable binding = bidirectionalBind(flag, &box);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(propertyWrites, 0);

    box.click();
    EXPECT_FALSE(flag.value());
    EXPECT_EQ(propertyWrites, 1);
    EXPECT_EQ(toggles, 2);

    flag.setValue(true);
    flag.setValue(true); // equal: the box is not touched
    EXPECT_TRUE(box.isChecked());
    // Three writes: the click and both setValue calls, since the property announces an equal value
    // as well. The box toggles on real changes alone: at binding, at the click and at the first
    // true.
    EXPECT_EQ(propertyWrites, 3);
    EXPECT_EQ(toggles, 3);
}

TEST(WidgetBindings, twoWaySliderCountsInStepsAndKeepsAFinerValue)
{
    Property<double> rating(7.25);
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    std::vector<double> written;
    Disposable counting = rating.dropFirst().observe([&](double value) { written.push_back(value); });

    // With 10 steps to the unit, 7.25 is 72.5 steps and the slider shows 73.
    Disposable binding = bidirectionalBind(rating, &slider, 10);
    EXPECT_EQ(slider.value(), 73);
    EXPECT_EQ(rating.value(), 7.25) << "the slider's own rounding is not written back";

    // One step up from 73 is 74, and 74 / 10 gives 7.4: a move by the user replaces the finer
    // value with a whole step.
    slider.triggerAction(QAbstractSlider::SliderSingleStepAdd); // as a user's arrow key
    EXPECT_DOUBLE_EQ(rating.value(), 7.4);
    rating.setValue(2.0);
    EXPECT_EQ(slider.value(), 20);
    // The two writes are 7.4 and 2.0. Moving the slider to 20 for the second did not write back.
    EXPECT_EQ(written.size(), 2u);

    binding.dispose();
    slider.setValue(50);
    EXPECT_EQ(rating.value(), 2.0);
}

TEST(WidgetBindings, widgetDestroyedBeforeTheBagEndsItsBindings)
{
    Property<QString> text(QStringLiteral("a"));
    Property<bool> flag(false);
    // After the reset below, the mapping lambda holds the last reference, so the weak pointer
    // expires when the chain owning that lambda is destroyed.
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = token;
    DisposeBag bag;
    auto* field = new QLineEdit;
    auto* label = new QLabel;
    auto* box = new QCheckBox;
    bag.add(bidirectionalBind(text, field));
    bag.add(bindText(text.map([token](const QString& s) { return s; }), label));
    bag.add(bidirectionalBind(flag, box));
    bag.add(bindHidden(flag, box));
    token.reset();

    // The widgets go while the bag still holds their Disposables. The writes that follow must not
    // reach a deleted widget, and disposing the bag must accept bindings that have already ended.
    delete field;
    delete label;
    delete box;
    EXPECT_TRUE(watch.expired()); // the label's chain went with the label
    text.setValue(QStringLiteral("b"));
    flag.setValue(true);
    bag.dispose();
    EXPECT_EQ(text.value(), "b");
}

TEST(WidgetBindings, bagDisposedBeforeTheWidgetLeavesItUnbound)
{
    Property<QString> text(QStringLiteral("a"));
    auto* field = new QLineEdit;
    {
        DisposeBag bag;
        // The bag's destructor ends the binding at the close of this scope; no explicit dispose is
        // needed.
        bag.add(bidirectionalBind(text, field));
    }
    field->setText(QStringLiteral("typed"));
    EXPECT_EQ(text.value(), "a");
    delete field;
    text.setValue(QStringLiteral("b"));
}

TEST(WidgetBindings, nullWidgetBindsNothing)
{
    Property<QString> text(QStringLiteral("a"));
    // The cast chooses among the overloads of bindText. A null widget yields a Disposable that is
    // already disposed, so callers can store it like another.
    EXPECT_TRUE(bindText(text, static_cast<QLabel*>(nullptr)).isDisposed());
    EXPECT_TRUE(bidirectionalBind(text, nullptr).isDisposed());
}

} // namespace
