/*
 * Holds the shared opener table, whose entries all start as null.
 */
#include "services/Openers.h"

OpenerTable Openers = {};
