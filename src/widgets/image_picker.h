#pragma once

// A picture a form lets a person choose (a school's logo, a photo): the picked file, else the stored
// address, else an add-photo icon; a click opens the image picker and a picked file is shown at once
// (cancelling keeps the previous choice); a file that is no readable picture is refused there and then,
// by name, in a snackbar. Nothing is uploaded here: the page saves it. A circle carries
// a pencil badge; a disabled picker opens nothing (a form disables it while it saves).
//
//   auto* logo = new ImagePicker(ImagePicker::Shape::circle, 116, u"Scegli logo"_s, u"Scegli il logo"_s,
//   page); logo->setCurrentUrl(tenant.logoUrl); … logo->pickedFile() …

#include <QAbstractButton>
#include <QCoroTask>
#include <optional>

class NetworkImage;

class ImagePicker : public QAbstractButton {
    Q_OBJECT

public:
    enum class Shape { circle, roundedSquare };

    // `name`: its accessible name and tooltip; `dialogTitle`: the file dialog's title.
    ImagePicker(Shape shape, int size, const QString& name, const QString& dialogTitle,
                QWidget* parent = nullptr);

    // The address of the stored picture, shown while nothing is picked.
    void setCurrentUrl(const std::optional<QString>& url);
    std::optional<QString> currentUrl() const { return m_currentUrl; }
    std::optional<QString> pickedFile() const { return m_picked; }
    // After a save: the uploaded picture becomes the current one and the picked file is forgotten.
    void acceptPicked(const std::optional<QString>& storedUrl);
    // Forgets both the picked file and the stored address: the add-photo icon shows.
    void clear();
    // A picked file, or a stored address not cleared.
    bool hasImage() const { return m_picked || m_currentUrl; }
    NetworkImage* image() const { return m_image; }

    // The file dialog's filter: the picture formats this build can read.
    static QStringList nameFilters();
    // Why a picked file cannot be taken as a picture ("foto.jpg non è un'immagine leggibile…", or gone
    // from the disk), read from its first bytes only; empty when it can.
    static QString refusalFor(const QString& filePath);

    // Opens the image picker; what the click does.
    QCoro::Task<> pick();

Q_SIGNALS:
    void imagePicked(const QString& filePath);
    // The picture shown changed (picked, stored address set, cleared).
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Shape m_shape;
    QString m_dialogTitle;
    NetworkImage* m_image;
    std::optional<QString> m_currentUrl;
    std::optional<QString> m_picked;
};
