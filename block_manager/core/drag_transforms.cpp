/*
 * Builds the 4 x 4 matrices for the three drags: a move is a plain translation, while scale and
 * rotation are wrapped in translations so they act about the base point. The matrices are
 * row-major with translation in column 3, so multiply(left, right) applied to a column vector
 * applies right first.
 */
#include "block_manager/core/drag_transforms.h"

#include <cmath>

namespace grimbal {

Matrix4 identity_matrix() {
    Matrix4 m{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
    return m;
}

Matrix4 translation_matrix(const Point3& offset) {
    Matrix4 m = identity_matrix();
    for (int i = 0; i < 3; ++i) m[i][3] = offset[i];
    return m;
}

Matrix4 multiply(const Matrix4& left, const Matrix4& right) {
    Matrix4 product{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k) product[row][column] += left[row][k] * right[k][column];
    return product;
}

Matrix4 move_matrix(const Point3& base, const Point3& cursor) {
    return translation_matrix({cursor[0] - base[0], cursor[1] - base[1], cursor[2] - base[2]});
}

namespace {
Matrix4 about_base(const Point3& base, const Matrix4& inner) {
    // The point is shifted so the base is the origin, transformed, then shifted back. For base
    // (10,0,0) and X scale 2, the point (11,0,0) becomes (1,0,0), then (2,0,0), then (12,0,0).
    return multiply(multiply(translation_matrix(base), inner), translation_matrix({-base[0], -base[1], -base[2]}));
}
}  // namespace

Matrix4 scale_matrix(const Point3& base, double factor, int axis) {
    Matrix4 d = identity_matrix();
    // Any axis other than 1 scales row 0, which is X.
    d[axis == 1 ? 1 : 0][axis == 1 ? 1 : 0] = factor;
    return about_base(base, d);
}

Matrix4 rotation_matrix(const Point3& base, double angle) {
    Matrix4 r = identity_matrix();
    r[0][0] = std::cos(angle);
    r[0][1] = -std::sin(angle);
    r[1][0] = std::sin(angle);
    r[1][1] = std::cos(angle);
    return about_base(base, r);
}

double distance(const Point3& a, const Point3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace grimbal
