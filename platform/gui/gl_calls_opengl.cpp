/*
 * Forwards each TGlCalls method one to one to the matching OpenGL 1.1 function of the current
 * context. TGlEnum values are passed straight through as GLenum, which only works because the
 * values agree with the GL header's.
 */
#include "platform/gui/gl_calls_opengl.h"

#include <GL/gl.h>

namespace platform {

// The build stops if a constant in gl_calls.h differs from the GL header's. The primitive modes
// other than triangles, quads and polygon, and glNever and glEqual, are not listed here.
static_assert(glTriangles == GL_TRIANGLES && glQuads == GL_QUADS && glPolygon == GL_POLYGON &&
              glCullFaceCap == GL_CULL_FACE && glFront == GL_FRONT && glBack == GL_BACK);
static_assert(glDepthTestCap == GL_DEPTH_TEST && glBlendCap == GL_BLEND && glLightingCap == GL_LIGHTING &&
              glLineSmoothCap == GL_LINE_SMOOTH && glPointSmoothCap == GL_POINT_SMOOTH &&
              glColorBufferBit == GL_COLOR_BUFFER_BIT && glDepthBufferBit == GL_DEPTH_BUFFER_BIT &&
              glLess == GL_LESS && glLequal == GL_LEQUAL && glAlways == GL_ALWAYS && glFlat == GL_FLAT &&
              glSmooth == GL_SMOOTH && glSrcAlpha == GL_SRC_ALPHA && glOneMinusSrcAlpha == GL_ONE_MINUS_SRC_ALPHA);

// Nothing is cached or batched: each call reaches OpenGL at once, in the order the model code made
// it, on the context current at that moment.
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
// m is read as 16 floats in column-major order, as glMultMatrixf takes them.
void TOpenGlCalls::MultMatrixf(const float* m) { glMultMatrixf(m); }
void TOpenGlCalls::Vertex3f(float x, float y, float z) { glVertex3f(x, y, z); }
void TOpenGlCalls::Vertex2f(float x, float y) { glVertex2f(x, y); }
void TOpenGlCalls::Color4f(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void TOpenGlCalls::Clear(TGlEnum mask) { glClear(mask); }
void TOpenGlCalls::ClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void TOpenGlCalls::DepthFunc(TGlEnum func) { glDepthFunc(func); }
// The bool becomes GL_TRUE or GL_FALSE, the GLboolean values glDepthMask takes.
void TOpenGlCalls::DepthMask(bool write) { glDepthMask(write ? GL_TRUE : GL_FALSE); }
void TOpenGlCalls::BlendFunc(TGlEnum source, TGlEnum destination) { glBlendFunc(source, destination); }
void TOpenGlCalls::PointSize(float size) { glPointSize(size); }
void TOpenGlCalls::ShadeModel(TGlEnum mode) { glShadeModel(mode); }
void TOpenGlCalls::LoadIdentity() { glLoadIdentity(); }
// x and y are the viewport's lower-left corner in window pixels, as OpenGL counts them.
void TOpenGlCalls::Viewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

}  // namespace platform
