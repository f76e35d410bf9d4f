#pragma once

#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace lumivast {

// What the desktop's view controllers know of each other beyond the widget tree: which
// controller a child was added to (its widget may sit deeper, in a container view of the
// parent) and which controller presents another over itself. Each controller keeps what it
// knows of itself; it goes with the controller. Main thread only.

// Puts `view` into `container`, filling it and following its size.
void addFillingSubview(QWidget* container, QWidget* view);

// Makes `child` a child controller of `parent` and puts its view into `container` (a view of
// the parent, or the parent itself), filling it. A child added to another parent leaves the first.
void addChildViewController(QWidget* parent, QWidget* child, QWidget* container);
// The controller the child was added to; else the widget it sits in; none for a window.
QWidget* parentViewController(const QWidget* child);
// The controllers added to `parent`, in the order of the widget tree.
QList<QWidget*> childViewControllers(const QWidget* parent);

// Presents `presented` over `presenting` with the animator, which is kept until the presented
// controller is presented again or destroyed (its dismissal's fade needs it).
void presentViewController(QWidget* presented, QWidget* presenting, std::shared_ptr<ChannelSelectorPresentationAnimator> animator);
// The controller `presented` is presented from, while the presentation lasts.
QWidget* presentingViewController(const QWidget* presented);
// Ends the presentation with its animator's dismissal; nothing for a controller that is not
// presented.
void dismissViewController(QWidget* presented);

} // namespace lumivast
