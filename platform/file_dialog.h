#pragma once

#include <QString>
#include <QStringList>

// The file-open dialog (product photos).
class FileDialog {
public:
    static constexpr const char* kServiceName = "file_dialog";
    virtual ~FileDialog() = default;
    // Name filters like "Изображения (*.png *.jpg)"; an empty result means the user cancelled.
    virtual QString openFile(const QString& title, const QStringList& nameFilters) = 0;
};
