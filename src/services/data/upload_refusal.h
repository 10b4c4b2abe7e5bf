#pragma once

// A picked file that was not stored, and why, in one Italian sentence that names it: the person learns
// which of their files to shrink, pick again or leave out. Thrown by the uploads of SupabaseDataService;
// its text is what ErrorHandler shows.
//
//   checkUploadFile(file, bucket);   // before anything is read: still there, within the bucket's limit

#include <QString>
#include <exception>
#include <stdexcept>

class UploadRefusal : public std::runtime_error {
public:
    enum class Reason {
        tooLarge,         // over the bucket's limit
        schoolSpaceSpent, // the school's quota of stored files is reached
        familyShareSpent, // the uploader's family has used its share of the school's space
        serverDiskFull,   // the server's disk is nearly full
        unreadable,       // no longer on disk, or not readable
        notAnImage,       // a photo that no image reader understands
    };

    UploadRefusal(const QString& filePath, Reason reason, qint64 limitBytes = 0);

    Reason reason() const { return m_reason; }
    const QString& fileName() const { return m_fileName; }
    // The sentence (also what()).
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_fileName;
    Reason m_reason;
};

// Throws UploadRefusal when the file is gone or unreadable, or, when `bucket` is given, larger than the
// bucket takes. Reads nothing but the file's entry in its folder.
void checkUploadFile(const QString& filePath, const QString& bucket = {});

// Rethrows `error`: a storage refusal for want of space (over the size limit, the school's quota, the
// server's disk) as the file's UploadRefusal, anything else as it is. The server's own size limit may be
// smaller than the one the app knows: its refusal names none.
[[noreturn]] void rethrowForFile(const QString& filePath, std::exception_ptr error);
