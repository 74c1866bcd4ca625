#pragma once

#include <QByteArrayView>

// The method number a request's path names ("/103" is 103); -1 for any other path.
int MethodNumberOf(QByteArrayView Path);
