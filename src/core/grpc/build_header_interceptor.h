#pragma once

#include <string>

#include <grpcpp/support/client_interceptor.h>

namespace orv {

// Adds "x-release-id" and "x-track" to every call on a channel, unary and
// streaming alike, replacing any value the caller set.
class BuildHeaderInterceptor : public grpc::experimental::Interceptor {
public:
    explicit BuildHeaderInterceptor(std::string track) : m_track(std::move(track)) {}

    void Intercept(grpc::experimental::InterceptorBatchMethods* methods) override;

private:
    std::string m_track;
};

class BuildHeaderInterceptorFactory : public grpc::experimental::ClientInterceptorFactoryInterface {
public:
    explicit BuildHeaderInterceptorFactory(std::string track) : m_track(std::move(track)) {}

    grpc::experimental::Interceptor*
    CreateClientInterceptor(grpc::experimental::ClientRpcInfo* info) override;

private:
    std::string m_track;
};

} // namespace orv
