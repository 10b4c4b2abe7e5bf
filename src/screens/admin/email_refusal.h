#pragma once

// An account editor's new e-mail refused after the rest of its form was written (another account holds the
// address, the account is gone): the page says it in one sentence with what this press did save, and the
// editor stays open, so saving again sends only the e-mail.

#include <QString>
#include <QWidget>
#include <exception>
#include <memory>

struct EmailRefusal {
    std::exception_ptr error;
    bool restSaved = false; // this press wrote some of the other fields

    // Kept by the editor and by its save (which may outlive it).
    using Shared = std::shared_ptr<EmailRefusal>;
    static Shared none() { return std::make_shared<EmailRefusal>(); }

    // Says the refusal on `page`, if there was one, and forgets it. Whether the save's failure was this one.
    bool tell(QWidget* page);
};
