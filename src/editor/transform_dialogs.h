// The exact transform dialogs' arithmetic that is worth testing on its own:
// the angles the rotate dialog shows for a rotation matrix.
#pragma once

#include "base/matrix.h"

// The angles (degrees) the rotate dialog shows for rotation r, which it
// rebuilds as Rx(-x) x Ry(-y) x Rz(-z); at the poles (y = +-90) z is 0.
void RotationAngles(const Matrix4& r, float degrees[3]);
