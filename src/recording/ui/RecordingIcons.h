#pragma once
// The drawn icons of the recorder panel and the player window. Main thread only.

#include <QIcon>

namespace recording::ui::icons {

QIcon record();
QIcon pause();
QIcon stop();
QIcon settings();
QIcon play();
QIcon fullScreen();
QIcon search();
QIcon exportVideo();
QIcon close();

} // namespace recording::ui::icons
