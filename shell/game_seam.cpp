/*
 * Defines the single shared seam; its entries stay empty until installed.
 */
#include "shell/game_seam.h"

TGameSeam GameSeam;
