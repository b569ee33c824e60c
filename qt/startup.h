// startup.h: what the game sets up on the application before it builds its window.
#pragma once

void setUpApplication();
