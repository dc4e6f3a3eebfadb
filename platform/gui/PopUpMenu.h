#pragma once
// A pop-up button that shows a menu model: the platform's pop-up (a combo box)
// takes items one by one, so this fills it from a tv::Menu.
namespace tv {

class Menu;
class PopUpButton;

// Shows the menu's items in the pop-up (titles; separators as separators;
// hidden items left out). The chosen title stays chosen when the new menu has
// it, else the first item is; the same items again change nothing, and a
// refill sends no signal of a user's choice.
void setPopUpMenu(PopUpButton* popup, const Menu* menu);

}  // namespace tv
