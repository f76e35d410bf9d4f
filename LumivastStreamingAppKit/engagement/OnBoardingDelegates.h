#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

namespace lumivast {

// How the onboarding container and its page controller reach each other. Each side holds the
// other weakly and does nothing once it is gone. Main thread only.

// The page controller, as the container drives it.
class PageControllerDelegate : public platform::WeaklyReferenced<PageControllerDelegate> {
public:
    virtual ~PageControllerDelegate() = default;

    // Neither moves past the first or the last page; both then report the selected index.
    virtual void navigateToPreviousPage() = 0;
    virtual void navigateToNextPage() = 0;
    // Moves to the page at `index`; an index outside the pages changes nothing.
    virtual void takeSelectedIndexFrom(int index) = 0;
};

// The container, as the page controller reports to it.
class ContainerControllerDelegate : public platform::WeaklyReferenced<ContainerControllerDelegate> {
public:
    virtual ~ContainerControllerDelegate() = default;

    virtual void updatePageControllerButtons(bool backHidden, bool forwardHidden) = 0;
    virtual void updateNumberOfPageControllers(int count) = 0;
    virtual void updateSelectedPageControllerIndex(int index) = 0;
};

// A page of the onboarding, told when a move to it has ended.
class PageControllerAnimationDelagate : public platform::WeaklyReferenced<PageControllerAnimationDelagate> {
public:
    virtual ~PageControllerAnimationDelagate() = default;

    // Starts the page's entrance animation; a second call while one runs starts another.
    virtual void animateIn() = 0;
};

} // namespace lumivast
