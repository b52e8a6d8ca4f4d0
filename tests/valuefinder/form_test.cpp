#include "qvn.h"
#include <gtest/gtest.h>
