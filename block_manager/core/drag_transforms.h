// The matrices of the three drags (placement, scale, rotation): 4 x 4
// doubles, row-major, applied to column vectors, translation in column 3.
#pragma once

#include <array>

namespace grimbal {

using Point3 = std::array<double, 3>;
using Matrix4 = std::array<std::array<double, 4>, 4>;

// The point where the block is first inserted, far outside any normal drawing.
inline constexpr Point3 kFarBasePoint = {-99999999.0, -99999999.0, 0.0};
// Degrees to radians with pi taken as 3.1415926, as typed angles are converted.
inline constexpr double kTypedDegreesToRadians = 0.017453292222222222;

Matrix4 identity_matrix();
Matrix4 translation_matrix(const Point3& offset);
Matrix4 multiply(const Matrix4& left, const Matrix4& right);

// Identity with translation cursor - base.
Matrix4 move_matrix(const Point3& base, const Point3& cursor);
// T(base) . D . T(-base), D the identity with `factor` on row `axis` (0 X, 1 Y).
Matrix4 scale_matrix(const Point3& base, double factor, int axis);
// T(base) . R(angle) . T(-base), a turn about Z in radians.
Matrix4 rotation_matrix(const Point3& base, double angle);

double distance(const Point3& a, const Point3& b);

}  // namespace grimbal
