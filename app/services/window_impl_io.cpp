/*
 * Forwards window requests to the host's WindowControl.
 */
#include "app/services/window_impl_io.h"

#include "platform/window_control.h"

// The pointer is neither owned nor checked, so it must be non-null and outlive this object.
WindowImplIo::WindowImplIo(WindowControl* control) : control_(control) {}

void WindowImplIo::setCloseListener(std::function<void()> listener)
{
    control_->setCloseRequestHandler(std::move(listener));
}

void WindowImplIo::setPreventClose(bool prevent)
{
    // isPreventClose answers from this copy; a change made directly on the control goes unseen.
    preventClose_ = prevent;
    control_->setPreventClose(prevent);
}

void WindowImplIo::setFullScreen(bool fullScreen)
{
    control_->setFullScreen(fullScreen);
}

void WindowImplIo::show()
{
    control_->show();
}

void WindowImplIo::focus()
{
    control_->focus();
}

void WindowImplIo::destroy()
{
    control_->destroy();
}

QWidget* WindowImplIo::window() const
{
    return control_->window();
}
