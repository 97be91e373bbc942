#pragma once

#include <QImage>
#include <QUrl>
#include <functional>

// Pictures from http(s) addresses for product thumbnails: fetched once per address and kept in
// memory; concurrent requests for one address share the download.
namespace NetworkImage {

// Calls `done` on the UI thread with the picture, or with a null image when the download or the
// decoding fails. Never calls it from inside load().
void load(const QUrl& url, std::function<void(const QImage&)> done);

// Forgets the pictures kept in memory.
void clearCache();

}  // namespace NetworkImage
