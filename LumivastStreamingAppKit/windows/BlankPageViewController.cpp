/*
 * Defines the blank page's storyboard scene and a constructor that only hands on the parent.
 */
#include "LumivastStreamingAppKit/windows/BlankPageViewController.h"

namespace lumivast {

namespace {

const StoryboardScene<BlankPageViewController> scene(QStringLiteral("BlankPageViewController"));

} // namespace

BlankPageViewController::BlankPageViewController(QWidget* parent) : QWidget(parent)
{
}

} // namespace lumivast
