#pragma once

#include <unistd.h>
#include <utility>

// A descriptor closed when it goes out of scope, with the closing its owner asks for (a serial
// port in exclusive mode clears that mode first).
class FileDescriptor {
public:
    using Closer = void (*)(int);

    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            m_closer(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void closeWith(Closer closer) { m_closer = closer; }
    int release() { return std::exchange(m_fd, -1); }
    // Closing can report a write that failed late (a network file system): it counts.
    bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    static void plainClose(int fd) { ::close(fd); }

    int m_fd;
    Closer m_closer = plainClose;
};
