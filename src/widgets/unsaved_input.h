#pragma once

// What a person typed or picked and has not saved: fields mark themselves when a person edits them (line
// edits, multi-line fields, combo boxes; not search boxes), as do tick boxes, switches, chips and radio
// buttons when clicked, a date or time picked in the kit's pickers (on the widget that opened them) and a
// photo picked in an ImagePicker. A page's back arrow (so Alt+Left and the mouse's back button too), the
// shell's tabs and home button, and a sheet's Escape, close button and scrim ask "Uscire senza salvare?"
// before they close over such input. Leaving through the form's own buttons (save, "Annulla") asks nothing.
// Signing out closes every page, those the shell keeps in other tabs or under the page on top too: it asks
// over what any of them holds (Reach::Kept), and only then.

#include <QCoroTask>
#include <functional>

class QWidget;

namespace unsaved_input {

// Watches `field` for a person's edits (installed for every widget by desktop_input).
void track(QWidget* field);
// Keeps `field` out of it: typing into it loses nothing worth asking about (a search box).
void ignore(QWidget* field);
// A person picked a value for `field` (a date, a time, a photo, a file): it counts as typed input.
void markPicked(QWidget* field);
// Notes a person's key in a multi-line field (its own signals also fire for the program's changes).
void noteKey(QWidget* field, int key, const QString& text);

// Which fields count. Shown: those on screen (a page or a sheet being closed). Kept: also those of pages
// kept out of sight, a stack's pages not on top (a tab not chosen, a page under another), as when every
// page is left; a field its own form hides counts in neither.
enum class Reach { Shown, Kept };

// Whether `root` or a field inside it, within `reach`, holds an edit not saved.
bool holdsUnsaved(const QWidget* root, Reach reach = Reach::Shown);
// After a save: the fields inside `root` hold nothing unsaved any more.
void forget(QWidget* root);

// Runs `leave` at once when `root` holds nothing unsaved; otherwise asks first and runs it on "Esci".
void leaveAfterAsking(QWidget* root, std::function<void()> leave, Reach reach = Reach::Shown);
// The awaited form: true at once when `root` holds nothing unsaved, otherwise once the person chose
// "Esci" (the input is then forgotten); false on "Resta", when `root` went meanwhile, or while the
// question is open already.
QCoro::Task<bool> confirmLeaving(QWidget* root, Reach reach = Reach::Shown);

} // namespace unsaved_input
