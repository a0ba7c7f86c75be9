#include "platform/gui/gl_calls_opengl.h"

#include <GL/gl.h>

namespace platform {

static_assert(glTriangles == GL_TRIANGLES && glQuads == GL_QUADS && glPolygon == GL_POLYGON &&
              glCullFaceCap == GL_CULL_FACE && glFront == GL_FRONT && glBack == GL_BACK);

void TOpenGlCalls::Begin(TGlEnum mode) { glBegin(mode); }
void TOpenGlCalls::End() { glEnd(); }
void TOpenGlCalls::Vertex3fv(const float* v) { glVertex3fv(v); }
void TOpenGlCalls::Color3f(float r, float g, float b) { glColor3f(r, g, b); }
void TOpenGlCalls::Enable(TGlEnum cap) { glEnable(cap); }
void TOpenGlCalls::Disable(TGlEnum cap) { glDisable(cap); }
void TOpenGlCalls::CullFace(TGlEnum face) { glCullFace(face); }
void TOpenGlCalls::LineWidth(float width) { glLineWidth(width); }
void TOpenGlCalls::PushMatrix() { glPushMatrix(); }
void TOpenGlCalls::PopMatrix() { glPopMatrix(); }
void TOpenGlCalls::Translatef(float x, float y, float z) { glTranslatef(x, y, z); }
void TOpenGlCalls::Scalef(float x, float y, float z) { glScalef(x, y, z); }
void TOpenGlCalls::Rotatef(float angle, float x, float y, float z) { glRotatef(angle, x, y, z); }
void TOpenGlCalls::MultMatrixf(const float* m) { glMultMatrixf(m); }

}  // namespace platform
