#pragma once

// Qt 6.4 on Linux plays media through GStreamer unless told otherwise, and making a player there
// crashes when GStreamer's base plugins are missing. The FFmpeg backend ships with Qt's multimedia
// plugins and needs nothing else, so the gallery asks for it unless the user chose a backend.

namespace VideoBackend {

// Call before the first media player of the process is made; later calls change nothing.
void preferSelfContained();

} // namespace VideoBackend
