#include "ReviewPlacement.h"

namespace tabulon {

TwipsRect PlaceReviewWindow(TwipsRect r, const TwipsRect& main, const TwipsRect& screen) {
    // Inside the main window, right then left edge, bottom then top edge.
    if (r.Left + r.Width > main.Left + main.Width) r.Left = main.Left + main.Width - r.Width;
    if (r.Left < main.Left) r.Left = main.Left;
    if (r.Top + r.Height > main.Top + main.Height) r.Top = main.Top + main.Height - r.Height;
    if (r.Top < main.Top) r.Top = main.Top;
    // On the screen, whatever the main window does.
    if (r.Left < screen.Left) r.Left = screen.Left;
    if (r.Left + r.Width > screen.Left + screen.Width) r.Left = screen.Left + screen.Width - r.Width;
    if (r.Top < screen.Top) r.Top = screen.Top;
    if (r.Top + r.Height > screen.Top + screen.Height) r.Top = screen.Top + screen.Height - r.Height;
    return r;
}

}  // namespace tabulon
