#pragma once

class QWidget;

// Deletes an object that is sent a key press as it goes.
void deleteAnItemThatIsSentAKeyAsItGoes();
// Shows a widget inside `window`, and takes it down again.
void showAWidgetBuiltWithoutRtti(QWidget* window);
